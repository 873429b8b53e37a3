#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;
class ShotEnvironment;

// One picture qv-shot can take: a page, a panel or a state of one.
struct ShotTarget {
    QString name;
    QString description;
    // The size the widget starts at unless --size says otherwise (it may grow past it). An empty size
    // takes the widget's own (a popup whose height follows its content), and a --size larger than that
    // shows the widget at its own size, centred.
    QSize size;
    // Builds the widget (a top-level one, owned by the caller) in the given environment. Called after
    // the appearance is applied and the store is seeded.
    std::function<QWidget*(ShotEnvironment&)> make;
    // The number of demo entries this target needs whatever --entries says (0: an empty history).
    std::optional<int> entries = std::nullopt;
    // For widgets that finish loading on their own (a server queried on show): true once the picture
    // shows the finished state. qv-shot waits for it, a few seconds at most, after the usual settling.
    std::function<bool(QWidget*)> ready = nullptr;
};

// Every target, in the order --list shows them.
const std::vector<ShotTarget>& shotTargets();
