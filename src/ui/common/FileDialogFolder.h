#pragma once

#include <QString>

// Where a file dialog of the app opens: the folder last used for the same purpose in this run while it
// is still there, else the folder the purpose suggests when there is one (Documents for a file the user
// keeps), else the home folder. Never the folder the app was started from, which Qt's dialog falls back
// to when it is given no folder, or one that does not exist. Main thread.
class FileDialogFolder {
public:
    enum class Purpose {
        modelImport,  // the models page and the setup guide alike
        soundImport,
        dictionaryImport,
        dictionaryExport,
        historyExport,
    };

    FileDialogFolder() = delete;

    static QString startFor(Purpose purpose);
    // The file the user chose (or the first of several): the next dialog for the purpose opens in its folder.
    static void remember(Purpose purpose, const QString& chosenFile);
};
