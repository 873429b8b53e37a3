#pragma once

class QWidget;

// What the user is told when the history or the disk fails them: the notice over the main window, and
// the toasts of a start in the tray and of a dictation on a full disk.
namespace StoreNoticeShots {

// A damaged history kept aside, with what came back and "Show in file manager".
QWidget* damagedNotice();
// A history another program holds locked, kept in memory for the run.
QWidget* lockedNotice();
// A settings file that could not be read, kept aside, before the first-run wizard.
QWidget* settingsNotice();
// The tray start's toast, and the two toasts of a full disk during a dictation.
QWidget* toasts();

}  // namespace StoreNoticeShots
