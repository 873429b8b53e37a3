#pragma once

#include "platform/AudioHalError.h"
#include "platform/Result.h"

// The value of a sound-server request, or why there is none.
template <typename T>
using AudioHalResult = Result<T, AudioHalError>;
