#pragma once

#include "cleanup/DictionaryPackService.h"
#include "cleanup/ExportedReplacement.h"
#include "cleanup/RuleChanges.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/SqliteProbe.h"
#include "ui/dictionary/WordReplacementView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// A dictionary in a real store file of its own, settings in a file of their own, a clock standing at a
// fixed moment, and pack files a test writes. A second connection to the file (SqliteProbe) reads what
// is really stored and plants the triggers that make saves fail.
class DictionaryFixture : public ::testing::Test {
protected:
    using Source = WordReplacement::Source;

    // Well in the past: rules the code under test dates at the real present are newer than any of these.
    static QDateTime now() { return QDateTime(QDate(2021, 3, 12), QTime(10, 0), Qt::UTC); }

    void SetUp() override {
        auto opened = ModelStore::open(storePath(), ModelSchema(QVersionNumber(1, 0, 0), {WordReplacement::schema()}));
        ASSERT_TRUE(opened) << opened.error().description.toStdString();
        m_store = std::move(opened.value());
        m_probe = std::make_unique<SqliteProbe>(storePath());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("packs")));
        DictionaryPackService::setPackFolder(m_folder.filePath(QStringLiteral("packs")));
    }

    void TearDown() override { DictionaryPackService::setPackFolder(DictionaryPackService::kBuiltInPackFolder); }

    QString storePath() const { return m_folder.filePath(QStringLiteral("default.store")); }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    ModelContext& context() { return m_store->mainContext(); }

    // A saved rule, dated `daysAgo` days before now.
    WordReplacement* add(const QString& original, const QString& replacement, Source source = Source::manual,
                         int daysAgo = 0, bool enabled = true) {
        auto* rule = context().insert(std::make_unique<WordReplacement>(original, replacement, source, m_clock));
        rule->setDateAdded(now().addDays(-daysAgo));
        rule->setEnabled(enabled);
        EXPECT_TRUE(context().save());
        return rule;
    }
    // A saved rule whose stored source is this exact text.
    WordReplacement* addWithRawSource(const QString& original, const QString& rawSource, int daysAgo = 0) {
        WordReplacement* rule = add(original, original.toUpper(), Source::manual, daysAgo);
        rule->setSourceRaw(rawSource);
        EXPECT_TRUE(context().save());
        return rule;
    }

    // A pack file in the test's pack folder, under a built-in pack's id.
    void writePack(const char* id, const std::vector<std::pair<const char*, const char*>>& entries) {
        QList<ExportedReplacement> records;
        for (const auto& [original, replacement] : entries) {
            records.push_back({QString::fromUtf8(original), QString::fromUtf8(replacement), true, now(), {}});
        }
        QFile file(
            QDir(DictionaryPackService::packFolder()).filePath(QString::fromLatin1(id) + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExportedReplacement::encodeArray(records).value());
    }

    // Makes every INSERT, UPDATE or DELETE of a rule fail with a message, from another connection, as
    // a store that refuses writes does; lift() takes it away again.
    void refuse(const QString& statement) {
        ASSERT_TRUE(m_probe->execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON WordReplacement BEGIN "
                                                    "SELECT RAISE(ABORT, 'the dictionary is read-only'); END")
                                         .arg(statement)))
            << m_probe->error().toStdString();
    }
    void lift(const QString& statement) {
        ASSERT_TRUE(m_probe->execute(QStringLiteral("DROP TRIGGER refuse_%1").arg(statement)));
    }
    static QString refusal() { return QStringLiteral("the dictionary is read-only"); }

    // Makes the widget's window the active one and gives the widget the focus as Tab would, so that it
    // shows the focus as a user sees it.
    static void focusAsByTab(QWidget* widget) {
        QWidget* window = widget->window();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 2000)) {
            QApplication::setActiveWindow(window);
        }
        widget->setFocus(Qt::TabFocusReason);
    }

    // What the file holds, read past the code under test: "original|replacement|enabled|source" per rule
    // in trigger order.
    QStringList stored() {
        QStringList rules;
        for (const QVariantList& row :
             m_probe->rows(QStringLiteral("SELECT originalText, replacementText, isEnabled, sourceRaw FROM "
                                          "WordReplacement ORDER BY originalText, replacementText"))) {
            rules << QStringLiteral("%1|%2|%3|%4")
                         .arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
        }
        return rules;
    }
    qint64 storedCount() {
        return m_probe->scalar(QStringLiteral("SELECT COUNT(*) FROM WordReplacement")).toLongLong();
    }

    QTemporaryDir m_folder;
    FakeClock m_clock{now()};
    UserDefaults m_defaults{m_folder.filePath(QStringLiteral("settings/defaults.json"))};
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<SqliteProbe> m_probe;
};

// The page over the fixture's store and settings, with the file dialogs, the template folder and the
// file manager replaced by what the test sets.
class DictionaryPageFixture : public DictionaryFixture {
protected:
    WordReplacementView::Services services() {
        return WordReplacementView::Services{
            .context = context(),
            .defaults = m_defaults,
            .clock = m_clock,
            .chooseImportFile = [this](QWidget*) { return m_importPath; },
            .chooseExportFile =
                [this](QWidget*, const QString& proposed) {
                    m_proposedNames << proposed;
                    return m_exportPath;
                },
            .templateFolder = [this] { return m_templateFolder; },
            .revealFile =
                [this](const QString& file) {
                    m_revealed << file;
                    if (m_revealOnTheBus) {
                        Workspace::revealFile(file);
                    }
                },
        };
    }

    // The page, shown at the main window's page size.
    std::unique_ptr<WordReplacementView> page() {
        auto view = std::make_unique<WordReplacementView>(services());
        view->resize(730, 690);
        view->show();
        return view;
    }

    std::optional<QString> m_importPath;
    std::optional<QString> m_exportPath;
    QString m_templateFolder = m_folder.path();
    QStringList m_proposedNames;
    QStringList m_revealed;
    // Shows revealed files in the session's file manager, as the page itself does.
    bool m_revealOnTheBus = false;
};
