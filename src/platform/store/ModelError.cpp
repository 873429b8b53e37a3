/*
 * Masks the extended code to its low byte, the primary code.
 */
#include "platform/store/ModelError.h"

#include <sqlite3.h>

bool ModelError::isDiskFull() const {
    return (sqliteCode & 0xFF) == SQLITE_FULL;
}
