#pragma once

#include "platform/desktop/GlobalInput.h"

#include <map>
#include <optional>
#include <vector>

// Global input that tests drive by hand: the reports are emitted when the test says so, and grabs are
// kept in a table the test reads (a combination can be marked as held by another application).
class FakeGlobalInput final : public GlobalInput {
public:
    bool isActive() const override { return m_active; }
    void setActive(bool active) { m_active = active; }

    GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name) override {
        grabNames[grabId] = name;
        ++grabCalls;
        m_grabs.erase(grabId);
        if (m_takenByOthers.count(combination.toCombined()) > 0) {
            return GrabOutcome::inUse;
        }
        m_grabs[grabId] = combination;
        return GrabOutcome::grabbed;
    }
    void ungrab(int grabId) override { m_grabs.erase(grabId); }
    void setButtonsWatched(bool watched) override { buttonsWatched = watched; }

    void takeByAnotherApplication(QKeyCombination combination) { m_takenByOthers[combination.toCombined()] = true; }

    // The id under which `combination` is grabbed now, if it is.
    std::optional<int> grabIdOf(QKeyCombination combination) const {
        for (const auto& [id, grabbed] : m_grabs) {
            if (grabbed == combination) {
                return id;
            }
        }
        return std::nullopt;
    }
    std::size_t grabCount() const { return m_grabs.size(); }

    void key(GlobalKey key, bool active, double time) { Q_EMIT keyChanged(key, active, time); }
    // Another key or a button went down.
    void otherPress(double time) { Q_EMIT otherInputPressed(time); }
    void button(int number, bool pressed, bool overOwnWindow = false) {
        Q_EMIT buttonChanged(number, pressed, 0.0, overOwnWindow);
    }
    // Presses or releases a grabbed combination; false when nothing grabs it.
    bool shortcut(QKeyCombination combination, bool pressed, double time) {
        const auto id = grabIdOf(combination);
        if (!id) {
            return false;
        }
        Q_EMIT grabbedKeyChanged(*id, pressed, time);
        return true;
    }

    void setRecordingKeys(const std::vector<GlobalKey>& keys) override { recordingKeys = keys; }

    Modifiers heldModifiers() const override { return m_modifiers; }
    void setHeldModifiers(Modifiers modifiers) {
        m_modifiers = modifiers;
        Q_EMIT heldModifiersChanged();
    }
    // Who listens for the modifiers to change: a typer that waits for them to come up is one while it waits.
    int modifierListeners() const { return receivers(SIGNAL(heldModifiersChanged())); }

    int grabCalls = 0;
    std::map<int, QString> grabNames;
    std::vector<GlobalKey> recordingKeys;
    bool buttonsWatched = false;

private:
    bool m_active = true;
    std::map<int, QKeyCombination> m_grabs;
    std::map<int, bool> m_takenByOthers;

private:
    Modifiers m_modifiers = Modifiers::unknown;
};
