#pragma once

#include "lower/Lower.h"

struct Upper {
    Lower lower;
};
