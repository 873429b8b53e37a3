#pragma once

#include "platform/base/Result.h"
#include "platform/store/ModelError.h"

// The value of a store operation, or why there is none.
template <typename T>
using ModelResult = Result<T, ModelError>;
