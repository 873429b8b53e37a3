#pragma once

#include "platform/audio/AudioHalError.h"
#include "platform/base/Result.h"

// The value of a sound-server request, or why there is none.
template <typename T>
using AudioHalResult = Result<T, AudioHalError>;
