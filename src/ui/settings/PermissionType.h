#pragma once

// The two things Quelvox needs of the desktop, in the order the Permissions tab shows them.
enum class PermissionType { microphone, accessibility };
