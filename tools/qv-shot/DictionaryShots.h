#pragma once

class QWidget;
class ShotEnvironment;

// The Dictionary page and its sheets, over a dictionary of demo rules written into the picture's store
// with fixed dates.
namespace DictionaryShots {

enum class Page {
    sections,        // learned, manual and two pack sections, one pack unfolded
    empty,           // no rule at all
    search,          // the flat list of a search
    allPacks,        // all thirteen packs installed, one unfolded
    shortcuts,       // the Shortcuts tab with three shortcuts
    shortcutsEmpty,  // the Shortcuts tab with none (word replacements only)
    keyboard         // the sections with the keyboard on a rule row
};

// The window content on the Dictionary page in a state.
QWidget* page(ShotEnvironment& env, Page state);

QWidget* addSheet(ShotEnvironment& env);
QWidget* editSheet(ShotEnvironment& env);
QWidget* packBrowser(ShotEnvironment& env);
QWidget* shortcutSheet(ShotEnvironment& env);
QWidget* shortcutEditSheet(ShotEnvironment& env);
QWidget* learnSheet(ShotEnvironment& env);
QWidget* addToDictionarySheet(ShotEnvironment& env);

}  // namespace DictionaryShots
