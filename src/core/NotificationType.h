#pragma once

#include <QString>

// The kind of a status note or toast, which decides its icon and colour.
enum class NotificationType { info, success, warning, error };

// The case's name as the log shows it ("info", "success", "warning", "error").
QString notificationTypeName(NotificationType type);
