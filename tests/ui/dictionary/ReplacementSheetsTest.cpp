/*
 * Types into the add and edit sheets for dictionary rules, presses their buttons and compares what
 * the sheet shows with what the store file holds. The add sheet splits its trigger field at commas
 * and stores a rule for each entry, while the edit sheet keeps the field as the one text of its
 * rule; both warn about entries that are common phrases. Success closes a sheet, whereas a blank
 * field or a refused save leaves an error text and the stored rules as they were. Saves are made
 * to fail by triggers planted in the file, which a test lifts again before it retries.
 */
#include "DictionaryFixture.h"
#include "cleanup/WordReplacementService.h"
#include "ui/dictionary/AddReplacementSheet.h"
#include "ui/dictionary/AddShortcutSheet.h"
#include "ui/dictionary/EditReplacementSheet.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ReplacementSheetsTest : public DictionaryFixture {};

TEST_F(ReplacementSheetsTest, TheAddSheetFollowsTheTriggersAsTheyAreTyped) {
    // A word replacement's trigger is what the recogniser mishears: the advice is a more specific one, not
    // a voice shortcut's "insert".
    const auto warning = [](const char* variant) {
        // Quotes the entry as it was typed, capitals included: "My Email" is not reported as "my
        // email".
        return QStringLiteral("\u201C") + QString::fromUtf8(variant) +
               QStringLiteral(
                   "\u201D is a common phrase \u2014 it may fire during normal speech. Consider a more "
                   "specific original.");
    };
    struct Case {
        const char* triggers;
        const char* replacement;
        // The entries in typed order, trimmed of spaces and tabs, with blank ones dropped and
        // duplicates kept: "gonna, gotta,, wanna ," gives three, "gonna, gonna" gives two.
        QStringList entries;
        const char* badge;  // empty: no badge, caption or preview
        const char* button;
        // True when there is at least one entry and the replacement field is not empty. Three
        // spaces count as not empty here, though pressing the button then ends in an error.
        bool enabled;
        // Names the entry that is a common phrase as a whole, whatever its case. "Insert my email"
        // passes because of its first word, so in "Insert my email, My Email" the second entry is
        // the one quoted.
        QString warning;
    };
    const Case cases[] = {
        {"gonna, gotta, wanna",
         "going to",
         {"gonna", "gotta", "wanna"},
         "3 entries",
         "Add 3 Entries",
         true,
         {}},
        {"gonna, gotta,, wanna ,",
         "going to",
         {"gonna", "gotta", "wanna"},
         "3 entries",
         "Add 3 Entries",
         true,
         {}},
        {"  gonna\t", "going to", {"gonna"}, "", "Add", true, {}},
        {" , ,\t, ", "going to", {}, "", "Add", false, {}},
        // White space of any kind is no trigger: a tab and a line break, a no-break space.
        {"\t\n, \u00a0", "going to", {}, "", "Add", false, {}},
        {"gonna", "", {"gonna"}, "", "Add", false, {}},
        // As typed: spaces make the field non-empty; the press explains.
        {"gonna", "   ", {"gonna"}, "", "Add", true, {}},
        {"gonna, gonna", "going to", {"gonna", "gonna"}, "2 entries", "Add 2 Entries", true, {}},
        // Line breaks and no-break spaces are no spaces or tabs: they stay.
        {"a\n, \u00a0b", "x", {"a\n", "\u00a0b"}, "2 entries", "Add 2 Entries", true, {}},
        {"my email, the end",
         "x",
         {"my email", "the end"},
         "2 entries",
         "Add 2 Entries",
         true,
         warning("my email")},
        {"Insert my email, My Email",
         "x",
         {"Insert my email", "My Email"},
         "2 entries",
         "Add 2 Entries",
         true,
         warning("My Email")},
        {"  it ", "x", {"it"}, "", "Add", true, warning("it")},
        {"I", "x", {"I"}, "", "Add", true, warning("I")},
        // A common word in front of a mishearing is no phrase anyone says: no warning.
        {"my gonna", "x", {"my gonna"}, "", "Add", true, {}},
        {"the kubernetes, your name",
         "x",
         {"the kubernetes", "your name"},
         "2 entries",
         "Add 2 Entries",
         true,
         warning("your name")},
    };
    // One sheet serves all the cases, so each also shows that nothing lingers from the one before:
    // the single "gonna" must clear the "3 entries" badge of the batch ahead of it.
    AddReplacementSheet sheet(context());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triggers);
        sheet.originalField()->setText(QString::fromUtf8(c.triggers));
        sheet.replacementField()->setText(QString::fromUtf8(c.replacement));
        EXPECT_EQ(sheet.parsedOriginals(), c.entries);
        // From two entries on, the sheet shows the badge, the caption and the chips; with one or
        // none all three are empty.
        const bool batch = c.entries.size() >= 2;
        EXPECT_EQ(sheet.countBadgeText(), QString::fromUtf8(c.badge));
        EXPECT_EQ(
            sheet.replacementCaption(),
            batch ? QStringLiteral("All %1 words will be replaced with this text").arg(c.entries.size()) : QString());
        EXPECT_EQ(sheet.previewChips(), batch ? c.entries : QStringList());
        EXPECT_EQ(sheet.addButton()->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(sheet.addButton()->isEnabled(), c.enabled);
        EXPECT_EQ(sheet.warningText(), c.warning);
    }
}

TEST_F(ReplacementSheetsTest, AddStoresOneManualRuleForEachEntryAndCloses) {
    add(QStringLiteral("ur"), QStringLiteral("your"));
    // Fills the cache of the shared service. The assertion after it matters, because an empty
    // cache at the end would prove nothing had it been empty all along.
    WordReplacementService::shared().applyReplacements(QStringLiteral("ur turn"), context());
    ASSERT_FALSE(WordReplacementService::shared().regexCache().isEmpty());
    AddReplacementSheet sheet(context());
    sheet.open();
    sheet.originalField()->setText(QStringLiteral("gonna, gotta,, wanna ,"));
    sheet.replacementField()->setText(QStringLiteral(" going to\t"));

    // Return in the field acts as a press of the default button, so the add button is never
    // clicked here.
    QTest::keyClick(sheet.replacementField(), Qt::Key_Return);

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Three new rules beside the old one, sorted by trigger, each enabled and manual, with the
    // space and the tab around "going to" trimmed off.
    EXPECT_EQ(stored(), QStringList({"gonna|going to|1|manual", "gotta|going to|1|manual", "ur|your|1|manual",
                                     "wanna|going to|1|manual"}));
    // Adding rules has to empty the cache, or later replacements could run on patterns built
    // before the new rules existed.
    EXPECT_TRUE(WordReplacementService::shared().regexCache().isEmpty());
}

TEST_F(ReplacementSheetsTest, BlankFieldsAreRefusedAndNothingIsStored) {
    struct Case {
        bool edit;
        const char* original;
        const char* replacement;
    };
    // The add sheet gets only a blank replacement, since without an entry its button is disabled
    // and a click does nothing. The edit sheet's button can be pressed with a blank trigger, and
    // commas with nothing between them count as blank too.
    const Case cases[] = {{false, "gonna", "  \t"}, {true, "  ", "going to"},  {true, "gonna", " "},
                          {true, "\t\n", "going to"}, {true, " , ,", "going to"}};
    WordReplacement* rule = add(QStringLiteral("gonna"), QStringLiteral("going to"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        std::unique_ptr<SheetDialog> sheet;
        if (c.edit) {
            // Held by its own type until the fields are filled and the button is pressed, then
            // moved to the base pointer, through which both kinds of sheet are checked alike.
            auto edit = std::make_unique<EditReplacementSheet>(rule, context());
            edit->originalField()->setText(QString::fromUtf8(c.original));
            edit->replacementField()->setText(QString::fromUtf8(c.replacement));
            edit->saveButton()->click();
            sheet = std::move(edit);
        } else {
            auto added = std::make_unique<AddReplacementSheet>(context());
            added->originalField()->setText(QString::fromUtf8(c.original));
            added->replacementField()->setText(QString::fromUtf8(c.replacement));
            added->addButton()->click();
            sheet = std::move(added);
        }
        EXPECT_EQ(sheet->errorText(), QStringLiteral("Both fields are required"));
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        // Checked after every case, because all of them work on the same rule and store.
        EXPECT_EQ(stored(), QStringList({"gonna|going to|1|manual"}));
    }
}

// A stored rule that may fire mid-sentence is warned about the moment its edit sheet opens, in the advice
// of its kind, as the add sheets warn while it is typed; a rule that is safe opens without a warning.
TEST_F(ReplacementSheetsTest, AnEditSheetWarnsOfItsStoredTriggerAsItOpens) {
    const QString risk = QStringLiteral("\u201D is a common phrase \u2014 it may fire during normal speech. ");
    const struct {
        const char* what;
        QString trigger;
        Source source;
        // Empty when the sheet should open without a warning.
        QString warning;
    } cases[] = {
        {"a word replacement", QStringLiteral("my name"), Source::manual,
         QStringLiteral("\u201Cmy name") + risk + QStringLiteral("Consider a more specific original.")},
        {"a learned one, variants", QStringLiteral("gona, the end"), Source::autoLearned,
         QStringLiteral("\u201Cthe end") + risk + QStringLiteral("Consider a more specific original.")},
        {"a voice shortcut found by the search", QStringLiteral("The Office"), Source::shortcut,
         QStringLiteral("\u201CThe Office") + risk + QStringLiteral("Consider \u201Cinsert The Office\u201D.")},
        // The form the Shortcuts tab's own example teaches: Quelvox itself puts "insert " in front of it.
        {"a shortcut like the tab's example", QStringLiteral("My Number"), Source::shortcut, QString()},
        {"a safe one", QStringLiteral("gonna, gona"), Source::manual, QString()},
        {"a shortcut as advised", QStringLiteral("insert my number"), Source::shortcut, QString()},
    };
    for (const auto& c : cases) {
        // The source picks the advice: manual and learned rules are told to use a more specific
        // original, a shortcut is told to put "insert" in front.
        WordReplacement* rule = add(c.trigger, QStringLiteral("x"), c.source);
        EditReplacementSheet sheet(rule, context());
        EXPECT_EQ(sheet.warningText(), c.warning) << c.what;
        // A shortcut can be opened in either sheet, and both must judge it the same way.
        if (c.source == Source::shortcut) {
            AddShortcutSheet shortcutSheet(rule, context());
            EXPECT_EQ(shortcutSheet.warningText(), c.warning) << c.what << ", on the Shortcuts tab";
        }
    }
}

// The edit sheet, like the add sheet, looks at each comma-separated variant: the advice is one trigger.
TEST_F(ReplacementSheetsTest, TheEditSheetWarnsAboutEachVariantAndStoresBothTextsTrimmed) {
    // Learned, disabled and three days old, none of which a newly added rule would be, so a save
    // that reset the source, the switch or the date would be noticed.
    WordReplacement* rule = add(QStringLiteral("gonna"), QStringLiteral("going to"), Source::autoLearned, 3, false);
    const QDateTime date = rule->dateAdded();
    EditReplacementSheet sheet(rule, context());
    EXPECT_EQ(sheet.originalField()->text(), QStringLiteral("gonna"));
    EXPECT_EQ(sheet.replacementField()->text(), QStringLiteral("going to"));

    const QString warnEdit = QStringLiteral(
        "\u201D is a common phrase \u2014 it may fire during normal speech. Consider a more specific original.");
    // An empty text means no warning. Rows with and without one alternate, so on the single sheet
    // used here each warning must also go away again.
    const std::pair<const char*, QString> warnings[] = {
        {"gonna, gona", QString()},
        {"gonna, my email", QStringLiteral("\u201Cmy email") + warnEdit},
        {"my gonna, gona", QString()},
        {"gona, the end", QStringLiteral("\u201Cthe end") + warnEdit},
        {"insert my email, gonna", QString()},
    };
    for (const auto& [typed, warning] : warnings) {
        sheet.originalField()->setText(QString::fromUtf8(typed));
        EXPECT_EQ(sheet.warningText(), warning) << typed;
    }
    // Typing alone must not reach the rule; it changes when the save button is pressed.
    EXPECT_EQ(rule->originalText(), QStringLiteral("gonna")) << "the fields edit copies";

    // Trimming works on the ends of the whole text: the leading tab and the trailing space go, the
    // two spaces after the comma stay. The commas do not split it, so it remains one rule.
    sheet.originalField()->setText(QStringLiteral("\tgonna,  gona "));
    sheet.replacementField()->setText(QStringLiteral(" going to "));
    sheet.saveButton()->click();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // The third field is still 0: saving an edit does not switch a disabled rule on.
    EXPECT_EQ(stored(), QStringList({"gonna,  gona|going to|0|autoLearned"}));
    EXPECT_EQ(rule->dateAdded(), date);
}

TEST_F(ReplacementSheetsTest, AFailedSaveKeepsTheSheetOpenChangesNothingAndARetryStoresOnce) {
    WordReplacement* rule = add(QStringLiteral("gonna"), QStringLiteral("going to"));

    // Planted after add(), which needs a working INSERT itself. From here each insert is aborted
    // by the file, not by the code under test.
    refuse(QStringLiteral("INSERT"));
    AddReplacementSheet adding(context());
    adding.open();
    adding.originalField()->setText(QStringLiteral("wanna, gotta"));
    adding.replacementField()->setText(QStringLiteral("want to"));
    adding.addButton()->click();
    EXPECT_TRUE(adding.isVisible());
    EXPECT_TRUE(adding.errorText().startsWith(QStringLiteral("Failed to save: ")));
    EXPECT_TRUE(adding.errorText().contains(refusal()));
    // The two rules of the failed attempt must be gone from the context, or the retry would write
    // them along with its own.
    EXPECT_FALSE(context().hasChanges()) << "nothing is left for a later save to write";
    lift(QStringLiteral("INSERT"));
    adding.addButton()->click();
    EXPECT_EQ(adding.result(), QDialog::Accepted);
    // One rule from the start plus "wanna" and "gotta". Leftovers of the failed attempt would make
    // it 5.
    EXPECT_EQ(storedCount(), 3) << "the batch once, not twice";

    // Changing an existing rule is an UPDATE, so this half needs a trigger of its own.
    refuse(QStringLiteral("UPDATE"));
    EditReplacementSheet editing(rule, context());
    editing.open();
    editing.originalField()->setText(QStringLiteral("gona"));
    editing.saveButton()->click();
    EXPECT_TRUE(editing.isVisible());
    EXPECT_TRUE(editing.errorText().startsWith(QStringLiteral("Failed to save: ")));
    // The object in memory has to return to the stored text after the failure; otherwise it would
    // show "gona" while the file still says "gonna".
    EXPECT_EQ(rule->originalText(), QStringLiteral("gonna")) << "the rule shows what is stored";
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(editing.originalField()->text(), QStringLiteral("gona")) << "what the user typed stays";
    lift(QStringLiteral("UPDATE"));
    // Nothing is typed again: the retry saves what the field has kept.
    editing.saveButton()->click();
    EXPECT_EQ(editing.result(), QDialog::Accepted);
    // Looks for this one rule, as the file also holds the two added in the first half.
    EXPECT_TRUE(stored().contains(QStringLiteral("gona|going to|1|manual")));
}

TEST_F(ReplacementSheetsTest, EscapeCancelsAndReturnOnlyActsWhileTheButtonIsEnabled) {
    AddReplacementSheet sheet(context());
    sheet.open();
    // Blank parts around a comma give no entry, which alone disables the button, as the
    // replacement is filled in.
    sheet.originalField()->setText(QStringLiteral(" , "));
    sheet.replacementField()->setText(QStringLiteral("x"));
    // Were the press to get through, the sheet would either close or show an error; the two checks
    // below rule out both.
    QTest::keyClick(sheet.originalField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.errorText(), QString()) << "a disabled default button does nothing";

    // Escape works although the add button is disabled, and leaves the store empty.
    QTest::keyClick(sheet.originalField(), Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(storedCount(), 0);
}

}  // namespace
