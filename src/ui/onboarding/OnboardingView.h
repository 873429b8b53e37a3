#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class UserDefaults;

// The first-run page of the main window. Finishing it sets "hasCompletedOnboarding", which makes the
// window switch to the main content; the guided setup steps will live here too.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    // The user default that records a finished first run; the main window follows it.
    static inline const QString completedKey = QStringLiteral("hasCompletedOnboarding");

    explicit OnboardingView(UserDefaults& defaults, QWidget* parent = nullptr);

    QPushButton* getStartedButton() const { return m_getStarted; }

private:
    UserDefaults& m_defaults;
    QPushButton* m_getStarted;
};
