#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"
