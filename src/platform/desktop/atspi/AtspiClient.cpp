#include "platform/desktop/atspi/AtspiClient.h"

#include <atspi/atspi.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class AtspiClient::Element {
public:
    Element(AtspiAccessible* accessible, GMainContext* context) : m_accessible(accessible), m_context(context) {}
    ~Element() {
        // Objects of libatspi belong to its thread.
        g_main_context_invoke(
            m_context,
            [](gpointer object) -> gboolean {
                g_object_unref(object);
                return G_SOURCE_REMOVE;
            },
            m_accessible);
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    AtspiAccessible* accessible() const { return m_accessible; }

private:
    AtspiAccessible* m_accessible;
    GMainContext* m_context;
};

namespace {

// Programs announce focus changes per element; we keep the latest per process. A handful is enough: only
// the frontmost program's matters, and a program that lost the focus announces again when it regains it.
constexpr std::size_t kRememberedPrograms = 16;

std::string takeString(gchar* text) {
    std::string result = text != nullptr ? text : "";
    g_free(text);
    return result;
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    atspi_accessible_clear_cache(accessible);  // states change; a cached set may be stale
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (states == nullptr) {
        return false;
    }
    const bool has = atspi_state_set_contains(states, state) != 0;
    g_object_unref(states);
    return has;
}

}  // namespace

struct AtspiClient::Runtime {
    GMainContext* context = nullptr;
    std::thread thread;
    std::once_flag started;
    AtspiEventListener* listener = nullptr;
    // pid → the element that last announced it got the focus (owned references).
    std::map<long, AtspiAccessible*> focused;
    std::deque<long> focusOrder;

    void start() {
        std::call_once(started, [this] {
            context = g_main_context_new();
            std::mutex mutex;
            std::condition_variable ready;
            bool initialised = false;
            thread = std::thread([this, &mutex, &ready, &initialised] {
                g_main_context_push_thread_default(context);
                atspi_init();
                // atspi_init attaches the bus to the process's default context, which Qt's main thread
                // runs: move it to ours at once, so that only this thread ever touches libatspi.
                atspi_set_main_context(context);
                atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs);
                listener = atspi_event_listener_new(&Runtime::onFocusEvent, this, nullptr);
                atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
                {
                    std::lock_guard lock(mutex);
                    initialised = true;
                }
                ready.notify_all();
                GMainLoop* loop = g_main_loop_new(context, FALSE);
                g_main_loop_run(loop);
            });
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return initialised; });
        });
    }

    void invoke(std::function<void()> job) {
        start();
        auto* heap = new std::function<void()>(std::move(job));
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }

    // The event is ours to free (and with it its reference to the source).
    static void onFocusEvent(AtspiEvent* event, void* data) {
        const std::unique_ptr<AtspiEvent, void (*)(AtspiEvent*)> owned(
            event, [](AtspiEvent* done) { g_boxed_free(ATSPI_TYPE_EVENT, done); });
        auto* self = static_cast<Runtime*>(data);
        if (event->detail1 == 0 || event->source == nullptr) {
            return;  // a focus that was lost
        }
        const long pid = static_cast<long>(atspi_accessible_get_process_id(event->source, nullptr));
        if (pid <= 0) {
            return;
        }
        g_object_ref(event->source);
        if (auto old = self->focused.find(pid); old != self->focused.end()) {
            g_object_unref(old->second);
            old->second = event->source;
        } else {
            self->focused.emplace(pid, event->source);
        }
        std::erase(self->focusOrder, pid);
        self->focusOrder.push_back(pid);
        while (self->focusOrder.size() > kRememberedPrograms) {
            const long oldest = self->focusOrder.front();
            self->focusOrder.pop_front();
            g_object_unref(self->focused.at(oldest));
            self->focused.erase(oldest);
        }
    }

    AtspiAccessible* applicationOf(long pid) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (desktop == nullptr) {
            return nullptr;
        }
        AtspiAccessible* found = nullptr;
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count && found == nullptr; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (app == nullptr) {
                continue;
            }
            if (static_cast<long>(atspi_accessible_get_process_id(app, nullptr)) == pid) {
                found = app;
            } else {
                g_object_unref(app);
            }
        }
        g_object_unref(desktop);
        return found;
    }

    AtspiAccessible* awaitApplication(long pid) {
        constexpr auto kPoll = std::chrono::milliseconds(50);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLateProgramWaitMs);
        AtspiAccessible* app = nullptr;
        while (app == nullptr && std::chrono::steady_clock::now() < deadline) {
            // The list of programs follows the registry's events, which arrive through this context.
            while (g_main_context_iteration(context, FALSE)) {
            }
            std::this_thread::sleep_for(kPoll);
            app = applicationOf(pid);
        }
        return app;
    }

    // Breadth first through the program's tree, to the first focused element; bounded.
    AtspiAccessible* walkForFocus(AtspiAccessible* app, int& visited) {
        std::deque<AtspiAccessible*> queue;
        queue.push_back(static_cast<AtspiAccessible*>(g_object_ref(app)));
        AtspiAccessible* found = nullptr;
        while (!queue.empty() && found == nullptr && visited < kWalkLimit) {
            AtspiAccessible* node = queue.front();
            queue.pop_front();
            ++visited;
            AtspiStateSet* states = atspi_accessible_get_state_set(node);
            const bool isFocused = states != nullptr && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            const bool showing =
                states == nullptr || atspi_state_set_contains(states, ATSPI_STATE_SHOWING) || node == app;
            if (states != nullptr) {
                g_object_unref(states);
            }
            if (isFocused && node != app) {
                found = node;
                break;
            }
            if (showing) {  // hidden parts of a program hold no focus
                const gint count = atspi_accessible_get_child_count(node, nullptr);
                for (gint i = 0; i < count && i < kWalkLimit; ++i) {
                    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                        queue.push_back(child);
                    }
                }
            }
            g_object_unref(node);
        }
        for (AtspiAccessible* rest : queue) {
            g_object_unref(rest);
        }
        return found;
    }

    Focus describe(AtspiAccessible* accessible, Focus focus) {
        focus.element = std::make_shared<Element>(accessible, context);
        const AtspiRole role = atspi_accessible_get_role(accessible, nullptr);
        focus.role = takeString(atspi_accessible_get_role_name(accessible, nullptr));
        focus.isPassword = role == ATSPI_ROLE_PASSWORD_TEXT;
        AtspiText* text = atspi_accessible_get_text_iface(accessible);
        focus.hasText = text != nullptr;
        if (text != nullptr) {
            g_object_unref(text);
        }
        return focus;
    }

    Focus findFocus(long pid) {
        Focus focus;
        if (auto known = focused.find(pid); known != focused.end()) {
            if (hasState(known->second, ATSPI_STATE_FOCUSED)) {
                focus.steps.emplace_back("focus event: found");
                return describe(static_cast<AtspiAccessible*>(g_object_ref(known->second)), std::move(focus));
            }
            focus.steps.emplace_back("focus event: no longer focused");
        } else {
            focus.steps.emplace_back("focus event: none for the program");
        }
        AtspiAccessible* app = applicationOf(pid);
        if (app == nullptr) {
            app = awaitApplication(pid);
            if (app == nullptr) {
                focus.steps.emplace_back("program not on the accessibility bus");
                return focus;
            }
            focus.steps.emplace_back("program joined the accessibility bus late");
        }
        int visited = 0;
        AtspiAccessible* found = walkForFocus(app, visited);
        g_object_unref(app);
        focus.steps.emplace_back("tree walk: " + std::to_string(visited) + " elements, " +
                                 (found != nullptr ? "found" : "none focused"));
        return found != nullptr ? describe(found, std::move(focus)) : focus;
    }

    Program programOf(AtspiAccessible* accessible) {
        Program program;
        program.pid = static_cast<long>(atspi_accessible_get_process_id(accessible, nullptr));
        if (AtspiAccessible* app = atspi_accessible_get_application(accessible, nullptr)) {
            program.name = takeString(atspi_accessible_get_name(app, nullptr));
            g_object_unref(app);
        }
        return program;
    }

    Program findFocusedProgram() {
        // The newest program that announced a focus and still holds it.
        for (auto it = focusOrder.rbegin(); it != focusOrder.rend(); ++it) {
            if (hasState(focused.at(*it), ATSPI_STATE_FOCUSED)) {
                return programOf(focused.at(*it));
            }
        }
        // Else the program with the active window: one that took the focus before we listened.
        Program program;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        if (desktop == nullptr) {
            return program;
        }
        const gint count = atspi_accessible_get_child_count(desktop, nullptr);
        for (gint i = 0; i < count && program.pid == 0; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (app == nullptr) {
                continue;
            }
            const gint windows = atspi_accessible_get_child_count(app, nullptr);
            for (gint j = 0; j < windows && j < kWalkLimit && program.pid == 0; ++j) {
                if (AtspiAccessible* window = atspi_accessible_get_child_at_index(app, j, nullptr)) {
                    if (hasState(window, ATSPI_STATE_ACTIVE)) {
                        program = programOf(window);
                    }
                    g_object_unref(window);
                }
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return program;
    }

    Field read(AtspiAccessible* accessible, long maxUnits) {
        Field field;
        GError* error = nullptr;
        const AtspiRole role = atspi_accessible_get_role(accessible, &error);
        if (error != nullptr) {
            field.error = error->message;
            g_error_free(error);
            return field;
        }
        field.role = takeString(atspi_accessible_get_role_name(accessible, nullptr));
        field.isPassword = role == ATSPI_ROLE_PASSWORD_TEXT;
        if (field.isPassword) {
            field.error = "password field";
            return field;
        }
        AtspiText* text = atspi_accessible_get_text_iface(accessible);
        if (text == nullptr) {
            field.error = "no text interface";
            return field;
        }
        if (AtspiAccessible* app = atspi_accessible_get_application(accessible, nullptr)) {
            field.offsetsInUtf16 = takeString(atspi_accessible_get_toolkit_name(app, nullptr)) == "Qt";
            g_object_unref(app);
        }
        field.characterCount = atspi_text_get_character_count(text, &error);
        if (error == nullptr && field.characterCount >= 0 && field.characterCount <= maxUnits) {
            if (gchar* all = atspi_text_get_text(text, 0, static_cast<gint>(field.characterCount), &error)) {
                field.text = takeString(all);
            }
        }
        if (error == nullptr) {
            field.caretOffset = atspi_text_get_caret_offset(text, &error);
        }
        if (error == nullptr && atspi_text_get_n_selections(text, nullptr) > 0) {
            if (AtspiRange* range = atspi_text_get_selection(text, 0, nullptr)) {
                field.selectionStart = range->start_offset;
                field.selectionEnd = range->end_offset;
                g_free(range);
            }
        }
        g_object_unref(text);
        if (error != nullptr) {
            field.error = error->message;
            g_error_free(error);
            field.text.reset();
            return field;
        }
        field.readable = true;
        return field;
    }
};

AtspiClient::AtspiClient() : m_runtime(new Runtime) {}

AtspiClient& AtspiClient::shared() {
    static AtspiClient* client = new AtspiClient();
    return *client;
}

void AtspiClient::focusedElement(long pid, std::function<void(Focus)> done) {
    Runtime* runtime = m_runtime;
    runtime->invoke([runtime, pid, done = std::move(done)] { done(runtime->findFocus(pid)); });
}

void AtspiClient::focusedProgram(std::function<void(Program)> done) {
    Runtime* runtime = m_runtime;
    runtime->invoke([runtime, done = std::move(done)] { done(runtime->findFocusedProgram()); });
}

void AtspiClient::readField(const ElementRef& element, long maxUnits, std::function<void(Field)> done) {
    Runtime* runtime = m_runtime;
    runtime->invoke([runtime, element, maxUnits, done = std::move(done)] {
        done(element ? runtime->read(element->accessible(), maxUnits) : Field{});
    });
}
