#pragma once

#include "platform/ModelError.h"
#include "platform/Result.h"

// The value of a store operation, or why there is none.
template <typename T>
using ModelResult = Result<T, ModelError>;
