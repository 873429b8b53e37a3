#include "indicators/NotchWindowManager.h"

NotchWindowManager::NotchWindowManager(TranscriptionState&, Recorder&) {}
