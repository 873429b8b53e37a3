#include "platform/update/UpdateFramework.h"
