/*
 * Runs whole polishes against two loopback servers and compares request bytes, returned text and
 * log lines. Before the text is posted, a polish needs a server, found in the order of the
 * candidates, a model, and a port whose listener belongs to the right user; the input comes back
 * whenever a step fails. The service remembers the server it found and the run of slow polishes,
 * so tests call makeService() to start clean and reuse one service to test that memory. Network
 * events are awaited with eventually(), while time limits pass on the fake clock.
 */
#include "audio/ToastPresenter.h"
#include "platform/base/UserDefaults.h"
#include "polish/LocalPolishService.h"
#include "polish/PortOwnerCheck.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakeSystemLanguageModel.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TaskResult.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Polish through a chat server: two loopback servers stand in for LM Studio and Ollama, answering in the
// shapes those servers send (fixtures with members polish ignores), and every request is checked as it
// arrived. Deadlines run on a fake clock.

namespace {

using Server = LoopbackHttpServer;
using Answer = LoopbackHttpServer::Answer;

const QString kModels = QStringLiteral("/v1/models");
const QString kChat = QStringLiteral("/v1/chat/completions");
const QString kDictation = QStringLiteral("send the report to anna by friday");
// Differs from the dictation only in capitals and the full stop, so it introduces no words and
// passes the judgement.
const QString kPolished = QStringLiteral("Send the report to Anna by Friday.");
const QString kModel = QStringLiteral("llama-3.2-3b-instruct");

QByteArray fixture(const char* name) {
    // The folder is a string literal from the build, joined to the slash at compile time. A
    // missing fixture fails by name and yields no bytes.
    QFile file(QStringLiteral(POLISH_FIXTURES_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray reply(const QString& content) {
    // Only quotes are escaped, so the content passed in has to be free of backslashes and line
    // breaks.
    QByteArray escaped = content.toUtf8();
    escaped.replace('"', "\\\"");
    return R"({"id":"chatcmpl-1","object":"chat.completion","created":1734170412,"model":"m","choices":[{"index":0,)"
           R"("finish_reason":"stop","message":{"role":"assistant","content":")" +
           escaped + R"("}}],"usage":{"prompt_tokens":1,"completion_tokens":1,"total_tokens":2}})";
}

// A JSON string as the body writes it: quotes and backslashes escaped, line feeds as \n.
QByteArray jsonString(const QString& text) {
    QByteArray out = "\"";
    // Walking over single bytes works for UTF-8: the bytes of longer characters all lie above the
    // ASCII range, so they cannot be taken for a quote, a backslash or a line feed and are copied
    // as they are.
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

class RecordingToasts final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType, double) override { shown << message; }
    QStringList shown;
};

class PolishServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
        m_lmStudio.answer(kModels, Answer::json(fixture("lmstudio-models.json")));
        m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")));
        m_ollama.answer(kModels, Answer::json(fixture("ollama-models.json")));
        m_ollama.answer(kChat, Answer::json(fixture("lmstudio-chat.json")));
        m_ollama.answer(QStringLiteral("/api/tags"), Answer::json(fixture("ollama-tags.json")));
        makeService();
    }

    // Reads m_lmsPaths and m_listenerTables when called, so a test that changes them has to call
    // this again. The new service knows no server and has no strikes.
    void makeService() {
        LocalPolishService::Options options;
        // The order is the order of probing. The flag is true for Ollama, the server whose
        // requests carry the extra think member.
        options.candidates = {{m_lmStudio.url(QStringLiteral("/v1")), QStringLiteral("LM Studio"), false},
                              {m_ollama.url(QStringLiteral("/v1")), QStringLiteral("Ollama"), true}};
        options.ollamaTagsUrl = m_ollama.url(QStringLiteral("/api/tags"));
        options.lmsCandidatePaths = m_lmsPaths;
        options.listenerTables = m_listenerTables;
        options.systemModel = &m_model;
        options.toasts = &m_toasts;
        m_service = std::make_unique<LocalPolishService>(m_clock, m_defaults, options);
    }

    // Returns without waiting; the result is filled in later. This is for tests that move the
    // clock, cancel or inspect the server while the request is open.
    std::shared_ptr<std::optional<QString>> startPolish(const QString& text = kDictation,
                                                        LocalPolishMode mode = LocalPolishMode::cleanup,
                                                        double audioSeconds = 30, CancellationToken cancel = {}) {
        return startTask(m_service->polish(text, mode, audioSeconds, std::move(cancel)));
    }

    QString polish(const QString& text = kDictation, LocalPolishMode mode = LocalPolishMode::cleanup,
                   double audioSeconds = 30) {
        auto result = startPolish(text, mode, audioSeconds);
        // The fake clock stands still while this waits, which is why the log lines of such
        // polishes report 0.0s. An answer that is held back would not arrive here; those tests use
        // startPolish().
        EXPECT_TRUE(eventually([&] { return result->has_value(); }));
        return result->value_or(QStringLiteral("<unfinished>"));
    }

    // Compares whole messages, so a line with other numbers or extra text does not count.
    bool logged(const QString& line) const { return m_log.messages().contains(line); }

    // A socket table in the kernel's format in which `uid` listens on 127.0.0.1 at `port`.
    QString listenerTable(quint16 port, quint32 uid) {
        const QString path = m_dir.filePath(QStringLiteral("tcp-%1-%2").arg(port).arg(uid));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                  "timeout inode\n   0: 0100007F:%1 00000000:0000 0A 00000000:00000000 00:00000000 "
                                  "00000000 %2        0 4242 1 0000000000000000 100 0 0 10 0\n")
                       .arg(QString::number(port, 16).toUpper().rightJustified(4, u'0'))
                       .arg(uid)
                       .toLatin1());
        return path;
    }

    // Destroyed from the bottom up, so the service goes before the servers, the clock and the
    // settings it uses.
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock m_clock;
    FakeSystemLanguageModel m_model{m_clock};
    RecordingToasts m_toasts;
    LogCapture m_log{"com.quelvox.app.LocalPolish"};
    // Both lists are empty unless a test fills them: no lms tool is offered, and the listener
    // check reads the machine's own tables.
    QStringList m_lmsPaths;
    QStringList m_listenerTables;
    Server m_lmStudio;
    Server m_ollama;
    std::unique_ptr<LocalPolishService> m_service;
};

}  // namespace

TEST_F(PolishServerTest, AnAcceptedRewriteComesBackAndNothingOfTheTextIsLogged) {
    // The spaces and the line feed around the dictation do not return with an accepted reply; they
    // would if the input were given back.
    EXPECT_EQ(polish(QStringLiteral("  ") + kDictation + QStringLiteral("\n")), kPolished);
    const auto chats = m_lmStudio.requestsTo(kChat);
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].method, "POST");
    EXPECT_EQ(chats[0].header("Content-Type"), "application/json");
    for (const char* absent : {"Authorization", "Cookie", "Proxy-Authorization"}) {
        EXPECT_FALSE(chats[0].hasHeader(absent)) << absent;
    }
    EXPECT_TRUE(logged(QStringLiteral("Polish starting via server [Clean up] budget 6.0s for 30.0s audio")));
    EXPECT_TRUE(logged(QStringLiteral("Polish OK in 0.0s via llama-3.2-3b-instruct")));
    // The name stands in both the dictation and the reply, so this covers the text on its way out
    // and on its way back.
    EXPECT_FALSE(m_log.everything().contains(QStringLiteral("anna"), Qt::CaseInsensitive));
    EXPECT_TRUE(m_ollama.requests().isEmpty());
}

TEST_F(PolishServerTest, LMStudioIsProbedFirstAndAFoundServerIsTrustedForTwoMinutes) {
    // With the model stored, the requests for the model list counted below are the probes.
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    EXPECT_EQ(polish(), kPolished);
    EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), 1);
    EXPECT_TRUE(m_ollama.requests().isEmpty());

    m_clock.advanceSeconds(119);
    EXPECT_EQ(polish(), kPolished);
    EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), 1) << "119 s: no probe";
    EXPECT_EQ(m_lmStudio.requestsTo(kChat).size(), 2);

    // 119 s and 1 s make 120 s since the probe: the trust has ended at that second, not just after
    // it.
    m_clock.advanceSeconds(1);
    EXPECT_EQ(polish(), kPolished);
    EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), 2) << "120 s: probed again";

    // LM Studio answering its list with 404: Ollama is chosen, with its own think switch.
    m_lmStudio.answer(kModels, Answer::json("{}", 404));
    makeService();
    EXPECT_EQ(polish(), kPolished);
    // Two probes by the first service and one by the new one, which starts without a remembered
    // server.
    EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), 3);
    ASSERT_EQ(m_ollama.requestsTo(kChat).size(), 1);
    EXPECT_TRUE(m_ollama.requestsTo(kChat)[0].body.endsWith(R"("think":false})"));
}

TEST_F(PolishServerTest, WithNoServerPolishIsSkipped) {
    // An error status and an answer that is not HTTP both rule a server out, and neither server
    // may see a chat request.
    m_lmStudio.answer(kModels, Answer::json("{}", 503));
    m_ollama.answer(kModels, Answer::notHttp({}));
    EXPECT_EQ(polish(), kDictation);
    EXPECT_TRUE(logged(QStringLiteral("Polish skipped: no local LLM server found - using original")));
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat).isEmpty());
    EXPECT_TRUE(m_ollama.requestsTo(kChat).isEmpty());
}

TEST_F(PolishServerTest, TheBodyIsExactlyWhatTheModeThinkingAndServerCallFor) {
    struct Case {
        LocalPolishMode mode;
        std::optional<bool> disableThinking;
        bool ollama;
        QByteArray sampling;  // what follows "messages"
    };
    // The dictation has 33 characters, 8 whole quarters, so both token limits sit at their
    // minimum: 96 for Clean up and 256 for Email. Clean up sends temperature 0 with top_p and a
    // seed, Email 0.2 without them. An unset thinking switch counts as thinking disabled, and the
    // think member goes to Ollama alone.
    const Case cases[] = {
        {LocalPolishMode::cleanup, std::nullopt, false,
         R"("temperature":0.0,"stream":false,"top_p":1.0,"seed":42,"max_tokens":96,"chat_template_kwargs":{"enable_thinking":false}})"},
        {LocalPolishMode::cleanup, std::nullopt, true,
         R"("temperature":0.0,"stream":false,"top_p":1.0,"seed":42,"max_tokens":96,"chat_template_kwargs":{"enable_thinking":false},"think":false})"},
        {LocalPolishMode::cleanup, false, true,
         R"("temperature":0.0,"stream":false,"top_p":1.0,"seed":42,"max_tokens":96})"},
        {LocalPolishMode::email, true, false,
         R"("temperature":0.2,"stream":false,"max_tokens":256,"chat_template_kwargs":{"enable_thinking":false}})"},
        {LocalPolishMode::email, true, true,
         R"("temperature":0.2,"stream":false,"max_tokens":256,"chat_template_kwargs":{"enable_thinking":false},"think":false})"},
        {LocalPolishMode::email, false, false, R"("temperature":0.2,"stream":false,"max_tokens":256})"},
    };
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    for (const Case& c : cases) {
        if (c.disableThinking) {
            m_defaults.setBool(QStringLiteral("LocalPolishDisableThinking"), *c.disableThinking);
        } else {
            m_defaults.remove(QStringLiteral("LocalPolishDisableThinking"));
        }
        // A 404 to the model list takes LM Studio out, which sends the polish on to Ollama.
        m_lmStudio.answer(kModels, Answer::json("{}", c.ollama ? 404 : 200));
        m_lmStudio.clearRequests();
        m_ollama.clearRequests();
        makeService();
        polish(kDictation, c.mode);
        Server& server = c.ollama ? m_ollama : m_lmStudio;
        const auto chats = server.requestsTo(kChat);
        ASSERT_EQ(chats.size(), 1);
        const QString style = localPolishModeSystemPrompt(c.mode, m_defaults);
        // The expected body is put together as bytes, so the order of members and the spacing
        // count, not just the values.
        const QByteArray expected = R"({"model":"llama-3.2-3b-instruct","messages":[{"role":"system","content":)" +
                                    jsonString(LocalPolishService::polishInstructions(style)) +
                                    R"(},{"role":"user","content":"send the report to anna by friday"}],)" + c.sampling;
        EXPECT_EQ(chats[0].body.toStdString(), expected.toStdString());
        EXPECT_TRUE(chats[0].raw.startsWith("POST /v1/chat/completions HTTP/1.1\r\n"));
    }
}

TEST_F(PolishServerTest, TheWarmUpPingLoadsTheChosenModel) {
    // The built-in engine chosen: nothing is sent.
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("apple"));
    auto done = startTask(m_service->warmUp());
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_TRUE(m_lmStudio.requests().isEmpty());

    // A server listing only models unfit for polish: the first of them is pinged.
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    m_lmStudio.answer(kModels, Answer::json(R"({"data":[{"id":"qwen2.5-vl-7b"},{"id":"llava-guard-2b"}]})"));
    done = startTask(m_service->warmUp());
    ASSERT_TRUE(eventually([&] { return *done; }));
    // The requests were not cleared since the start, so the count of 1 also shows that no ping
    // went out while the built-in engine was chosen.
    const auto pings = m_lmStudio.requestsTo(kChat);
    ASSERT_EQ(pings.size(), 1);
    // The ping is one short user message without the polish instructions, held to 8 tokens.
    EXPECT_EQ(pings[0].body.toStdString(),
              R"({"model":"qwen2.5-vl-7b","messages":[{"role":"user","content":"Hi"}],"temperature":0.0,)"
              R"("stream":false,"max_tokens":8,"chat_template_kwargs":{"enable_thinking":false}})");
    EXPECT_TRUE(logged(QStringLiteral("Warm-up ping sent to qwen2.5-vl-7b")));

    // A stored model is pinged as it is, even on Ollama and with thinking allowed; a failing ping is silent.
    m_defaults.setString(QStringLiteral("LocalPolishModel"), QStringLiteral("my-model"));
    m_defaults.setBool(QStringLiteral("LocalPolishDisableThinking"), false);
    // The line about the ping is still expected after a 500, so it tells that the ping was sent,
    // not that it succeeded.
    m_lmStudio.answer(kChat, Answer::json("{}", 500));
    done = startTask(m_service->warmUp());
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_TRUE(
        m_lmStudio.requestsTo(kChat).last().body.startsWith(R"({"model":"my-model","messages":[{"role":"user")"));
    EXPECT_TRUE(logged(QStringLiteral("Warm-up ping sent to my-model")));
}

TEST_F(PolishServerTest, TheModelIsTheStoredOneElseTheFirstFitOfTheList) {
    struct Case {
        QByteArray list;
        const char* stored;
        const char* chosen;  // empty: polish is skipped
    };
    // Vision and guard models are passed over but still serve when nothing better is listed, while
    // embedding models are left out altogether, whatever their letter case; with just those listed
    // there is nothing to choose.
    const Case cases[] = {
        {fixture("lmstudio-models.json"), "", "llama-3.2-3b-instruct"},  // vision and embedding passed over
        {R"({"data":[{"id":"qwen2.5-vl-7b"},{"id":"llava-guard-2b"}]})", "", "qwen2.5-vl-7b"},  // all unfit: the first
        {R"({"data":[{"id":"nomic-embed-text"},{"id":"BGE-EMBED"}]})", "", ""},
        {R"({"data":[]})", "", ""},
        {R"({"models":[]})", "", ""},                                      // not a model list
        {R"({"data":[]})", "not-listed-anywhere", "not-listed-anywhere"},  // a stored id is not checked
    };
    for (const Case& c : cases) {
        m_lmStudio.answer(kModels, Answer::json(c.list));
        m_lmStudio.clearRequests();
        m_defaults.setString(QStringLiteral("LocalPolishModel"), QString::fromUtf8(c.stored));
        makeService();
        polish();
        const auto chats = m_lmStudio.requestsTo(kChat);
        if (*c.chosen == '\0') {
            EXPECT_TRUE(chats.isEmpty()) << c.list.toStdString();
            EXPECT_TRUE(logged(QStringLiteral("Polish skipped: no chat model available - using original")));
        } else {
            ASSERT_EQ(chats.size(), 1) << c.list.toStdString();
            // The closing quote is part of the comparison, so a longer id that begins the same way
            // would not pass.
            EXPECT_TRUE(chats[0].body.startsWith(QByteArray(R"({"model":")") + c.chosen + '"')) << c.chosen;
        }
    }
    // Logged for the case whose answer has no data member; the polish itself is then skipped like
    // one with an empty list.
    EXPECT_TRUE(logged(QStringLiteral("Model discovery failed: The server’s answer is not in the expected form.")));
}

TEST_F(PolishServerTest, EveryBadAnswerGivesTheInputBackWithItsLogLine) {
    struct Case {
        const char* name;
        Answer answer;
        QString logged;  // a prefix for the network stack's own words
        // True where the request itself failed; an answer of the right form that is empty or
        // rejected leaves the server remembered.
        bool clearsCache;
    };
    const QByteArray big = R"({"choices":[{"message":{"content":")" + QByteArray(5 * 1024 * 1024, 'a') + R"("}}]})";
    const Case cases[] = {
        {"500", Answer::json(R"({"error":"model crashed"})", 500),
         QStringLiteral("Polish failed: HTTP 500 - using original"), true},
        {"404", Answer::json("{}", 404), QStringLiteral("Polish failed: HTTP 404 - using original"), true},
        {"no choice", Answer::json(R"({"id":"x","choices":[]})"),
         QStringLiteral("Polish returned empty - using original"), false},
        {"null content", Answer::json(R"({"choices":[{"message":{"role":"assistant","content":null}}]})"),
         QStringLiteral("Polish returned empty - using original"), false},
        {"missing content", Answer::json(R"({"choices":[{"message":{"role":"assistant"}}]})"),
         QStringLiteral("Polish returned empty - using original"), false},
        {"only reasoning", Answer::json(reply(QStringLiteral("<think>hmm"))),
         QStringLiteral("Polish returned empty - using original"), false},
        {"no choices", Answer::json(R"({"id":"x","object":"chat.completion"})"),
         QStringLiteral("Polish failed: The server’s answer is not in the expected form. - using original"), true},
        {"a choice without a message", Answer::json(R"({"choices":[{"index":0}]})"),
         QStringLiteral("Polish failed: The server’s answer is not in the expected form. - using original"), true},
        {"garbage", Answer::json("<html>Bad Gateway</html>"),
         QStringLiteral("Polish failed: The server’s answer is not in the expected form. - using original"), true},
        {"over 4 MiB", Answer::json(big),
         QStringLiteral("Polish failed: The answer is larger than 4 MiB. - using original"), true},
        {"endless", Answer::endlessStream(QByteArray(64 * 1024, 'x'), "application/json"),
         QStringLiteral("Polish failed: The answer is larger than 4 MiB. - using original"), true},
        {"truncated", Answer::json(fixture("lmstudio-chat.json")).closeHalfWay(), QStringLiteral("Polish failed: "),
         true},
        {"not HTTP", Answer::notHttp({}), QStringLiteral("Polish failed: "), true},
        {"an answer to the question",
         Answer::json(reply(QStringLiteral("I'm sorry, I can't help with Anna's report."))),
         QStringLiteral("Polish rejected: introduced-words(8) [Clean up] - using original"), false},
    };
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    for (const Case& c : cases) {
        m_lmStudio.answer(kChat, c.answer);
        m_lmStudio.clearRequests();
        // Without a new service, a server remembered from the case before would change the number
        // of probes counted at the end.
        makeService();
        const qsizetype before = m_log.messages().size();
        EXPECT_EQ(polish(), kDictation) << c.name;
        const QStringList lines = m_log.messages().mid(before);
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        EXPECT_TRUE(lines.last().startsWith(c.logged)) << c.name << ": " << lines.last().toStdString();
        // An answer that broke off or was not HTTP has no status, and a made-up number must not
        // appear in its place.
        EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Polish failed: HTTP -1"))) << c.name;

        // A failed request forgets the server, so the next polish probes again; an empty or rejected reply
        // does not.
        m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")));
        EXPECT_EQ(polish(), kPolished) << c.name;
        // The first polish accounts for one probe in each case, so 2 means that the second one had
        // to probe again.
        EXPECT_EQ(m_lmStudio.requestsTo(kModels).size(), c.clearsCache ? 2 : 1) << c.name;
    }
}

TEST_F(PolishServerTest, ReasoningAndPreamblesAreStrippedBeforeJudging) {
    m_lmStudio.answer(kModels, Answer::json("{}", 404));
    // Replies from a server are tidied before they are judged, unlike those of the built-in model,
    // whose preamble is judged as written and rejected.
    m_ollama.answer(kChat, Answer::json(fixture("ollama-chat-thinking.json")));
    EXPECT_EQ(polish(), kPolished);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Polish OK in 0.0s via llama3.2:3b")));
}

TEST_F(PolishServerTest, TheRequestEndsAtItsTimeLimitOnTheClock) {
    struct Case {
        double stored;  // "LocalPolishTimeoutSeconds"; 0 leaves it unset
        double audioSeconds;
        bool noTimeLimit;
        double limit;
        bool strike;  // the time-out counts against the budget
    };
    // A strike needs the time taken to reach the budget. 100 is first cut to 60, then by the
    // budget for 200 s of audio to 15, which equals that budget: a strike. -1 falls back to 12,
    // below the budget of 15 for 150 s of audio: none.
    const Case cases[] = {
        {0, 30, false, 6, true},     // 12 s capped by the 6 s budget
        {0.5, 30, false, 3, false},  // at least 3 s; below the budget, so no strike
        {100, 200, false, 15, true}, {-1, 150, false, 12, false},
        {100, 30, true, 60, false},  // at most 60 s, and nothing counts without a time limit
        {20, 30, true, 20, false},
    };
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    // The answer is held back in all cases and not released, so the time limit is what ends these
    // requests.
    m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")).hold());
    for (const Case& c : cases) {
        if (c.stored != 0) {
            m_defaults.setDouble(QStringLiteral("LocalPolishTimeoutSeconds"), c.stored);
        } else {
            m_defaults.remove(QStringLiteral("LocalPolishTimeoutSeconds"));
        }
        m_defaults.setBool(QStringLiteral("LocalPolishNoTimeLimit"), c.noTimeLimit);
        m_lmStudio.clearRequests();
        makeService();
        auto result = startPolish(kDictation, LocalPolishMode::cleanup, c.audioSeconds);
        // The limit is measured on the fake clock, so the request has to be open before that clock
        // moves.
        ASSERT_TRUE(eventually([&] { return m_lmStudio.requestsTo(kChat).size() == 1; })) << c.limit;
        m_clock.advanceSeconds(c.limit - 0.1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(result->has_value()) << c.limit;
        m_clock.advanceSeconds(0.1);
        ASSERT_TRUE(eventually([&] { return result->has_value(); })) << c.limit;
        EXPECT_EQ(**result, kDictation);
        EXPECT_TRUE(logged(QStringLiteral("Polish failed: The request timed out. - using original")));
        // The log keeps the lines of earlier cases. The pairs of limit and budget all differ (6
        // and 6, 3 and 6, 15 and 15, 12 and 15, 60 and 6, 20 and 6), so a line found here belongs
        // to this case.
        const QString slow =
            QStringLiteral("Slow polish: %1s against a %2s budget via llama-3.2-3b-instruct - strike 1 of 2")
                .arg(QString::asprintf("%.1f", c.limit),
                     QString::asprintf("%.1f", LocalPolishService::timeBudget(c.audioSeconds, 6)));
        EXPECT_EQ(logged(slow), c.strike) << c.limit;
        EXPECT_EQ(m_service->consecutiveSlowPolishes(), c.strike ? 1 : 0) << c.limit;
        // The connection is given up, not left hanging.
        EXPECT_TRUE(eventually([&] { return m_lmStudio.openConnections() == 0; })) << c.limit;
    }
}

TEST_F(PolishServerTest, ASlowAnswerWithinTheLimitIsAccepted) {
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")).hold());
    auto result = startPolish();
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1; }));
    // 5.9 s stay just under the 6 s limit, and the log reports them because the duration is taken
    // from the fake clock.
    m_clock.advanceSeconds(5.9);
    m_lmStudio.release();
    ASSERT_TRUE(eventually([&] { return result->has_value(); }));
    EXPECT_EQ(**result, kPolished);
    EXPECT_TRUE(logged(QStringLiteral("Polish OK in 5.9s via llama-3.2-3b-instruct")));
    EXPECT_EQ(m_service->consecutiveSlowPolishes(), 0);
}

TEST_F(PolishServerTest, CancellingAbortsTheRequestAndGivesTheInputBack) {
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")).hold());
    CancellationToken cancel;
    // The token is passed by value, yet cancelling the copy kept here reaches the request, so
    // copies share their state.
    auto result = startPolish(kDictation, LocalPolishMode::cleanup, 30, cancel);
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1; }));
    EXPECT_EQ(m_lmStudio.openConnections(), 1);
    cancel.cancel();
    ASSERT_TRUE(eventually([&] { return result->has_value(); }));
    EXPECT_EQ(**result, kDictation);
    EXPECT_TRUE(eventually([&] { return m_lmStudio.openConnections() == 0; }));
    EXPECT_TRUE(logged(QStringLiteral("Polish failed: The request was canceled. - using original")));
    // A cancelled request does not count as a slow one.
    EXPECT_EQ(m_service->consecutiveSlowPolishes(), 0);
}

TEST_F(PolishServerTest, AServerThatGoesAwayIsForgotten) {
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    struct Case {
        const char* name;
        bool tablesSayItListens;  // else the machine's own tables, which show it gone
        QString logged;
    };
    // The two cases fail at different points. With a table that names this user as the listener,
    // the check passes and the connection is refused; with the machine's own tables the check
    // finds no listener and the text is not sent.
    const Case cases[] = {
        {"refused", true, QStringLiteral("Polish failed: Connection refused - using original")},
        {"no listener", false,
         QStringLiteral("Polish skipped: no listener of port %1 could be checked - using original")},
    };
    for (const Case& c : cases) {
        auto lmStudio = std::make_unique<Server>();
        lmStudio->answer(kModels, Answer::json(fixture("lmstudio-models.json")));
        lmStudio->answer(kChat, Answer::json(fixture("lmstudio-chat.json")));
        const quint16 port = lmStudio->port();
        LocalPolishService::Options options;
        // A single candidate, so there is no second server to fall back on once this one is gone.
        options.candidates = {{lmStudio->url(QStringLiteral("/v1")), QStringLiteral("LM Studio"), false}};
        options.lmsCandidatePaths = {};
        if (c.tablesSayItListens) {
            options.listenerTables = {listenerTable(port, PortOwnerCheck::currentUid())};
        }
        m_service = std::make_unique<LocalPolishService>(m_clock, m_defaults, options);
        EXPECT_EQ(polish(), kPolished) << c.name;
        lmStudio.reset();  // gone, while the service still trusts its address

        EXPECT_EQ(polish(), kDictation) << c.name;
        ASSERT_FALSE(m_log.messages().isEmpty()) << c.name << ": the skipped polish logged nothing";
        EXPECT_EQ(m_log.messages().last(), c.logged.contains(u'%') ? c.logged.arg(port) : c.logged) << c.name;
        // The failure made the service forget the address, so this polish probes again and finds
        // nothing.
        EXPECT_EQ(polish(), kDictation) << c.name;
        EXPECT_EQ(m_log.messages().last(), QStringLiteral("Polish skipped: no local LLM server found - using original"))
            << c.name;
    }
}

TEST_F(PolishServerTest, AnotherUsersListenerGetsNothing) {
    const quint16 port = m_lmStudio.port();
    // The user in the table has to differ from the one running the test: 4242, or 4243 if the test
    // itself runs as 4242.
    m_listenerTables = {listenerTable(port, PortOwnerCheck::currentUid() == 4242 ? 4243 : 4242)};
    makeService();
    EXPECT_EQ(polish(), kDictation);
    // What must be held back is the chat request with the text; the search for a server may still
    // have asked for the model list.
    EXPECT_TRUE(m_lmStudio.requestsTo(kChat).isEmpty());
    EXPECT_TRUE(logged(
        QStringLiteral("Polish skipped: port %1 is served by another user's process - using original").arg(port)));

    // With the machine's own tables the listener is this test's server, so the text goes.
    m_listenerTables = {};
    makeService();
    EXPECT_EQ(polish(), kPolished);
}

TEST_F(PolishServerTest, AProxyInTheEnvironmentIsNeverUsed) {
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        qputenv(name, address);
    }
    // An exemption for local addresses would keep the proxy unused for the wrong reason.
    qunsetenv("no_proxy");
    // Made after the variables are set, so that a proxy picked up at construction would be noticed
    // as well.
    makeService();
    EXPECT_EQ(polish(), kPolished);
    QCoreApplication::processEvents();
    EXPECT_FALSE(proxy.hasPendingConnections());
    EXPECT_EQ(m_lmStudio.requestsTo(kChat).size(), 1);
    // The environment belongs to the whole process; left set, it would reach tests that run later
    // in it.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        qunsetenv(name);
    }
}

TEST_F(PolishServerTest, StatusNamesTheServerAndListsItsChatModelsWithSizes) {
    QTemporaryDir tools;
    const QString lms = tools.filePath(QStringLiteral("lms"));
    QFile script(lms);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Plays the lms tool: whatever its arguments, it prints a list of models with their sizes as
    // JSON.
    script.write(
        "#!/bin/sh\necho '[{\"type\":\"llm\",\"modelKey\":\"llama-3.2-3b-instruct\",\"sizeBytes\":2019377696},"
        "{\"type\":\"llm\",\"modelKey\":\"qwen2.5-vl-7b-instruct\",\"sizeBytes\":5500000000}]'\n");
    // Closing writes the buffer out, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    // The shell has to read the script that the system is asked to run, so both permissions are
    // needed.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_lmsPaths = {lms};
    makeService();

    auto status = startTask(m_service->status());
    ASSERT_TRUE(eventually([&] { return status->has_value(); }));
    EXPECT_EQ((*status)->server, QStringLiteral("LM Studio"));
    // The list keeps the vision model that the automatic choice passes over; embedding models are
    // dropped.
    EXPECT_EQ((*status)->models,
              (QStringList{QStringLiteral("qwen2.5-vl-7b-instruct"), QStringLiteral("llama-3.2-3b-instruct")}));
    // Sizes from the lms tool and from Ollama's tags are merged, although LM Studio is the server
    // named: the tool says 2019377696 for the first model, and Ollama's figure replaces it.
    const LocalPolishService::ModelSizes sizes = {
        {QStringLiteral("llama-3.2-3b-instruct"), 2100000000},  // Ollama's size wins
        {QStringLiteral("qwen2.5-vl-7b-instruct"), 5500000000},
        {QStringLiteral("llama3.2:3b"), 2019393189},  // an Ollama model without a size is left out
    };
    EXPECT_EQ((*status)->modelSizeBytes, sizes);

    // Ollama alone: its name, and embedding models dropped in any letter case.
    m_lmStudio.answer(kModels, Answer::json("{}", 404));
    // The same service, asked again without the clock moving, names the other server: status looks
    // afresh instead of using a remembered one.
    status = startTask(m_service->status());
    ASSERT_TRUE(eventually([&] { return status->has_value(); }));
    EXPECT_EQ((*status)->server, QStringLiteral("Ollama"));
    EXPECT_EQ((*status)->models, QStringList{QStringLiteral("llama3.2:3b")});

    // Nothing answering: no name, no models, no sizes.
    m_ollama.answer(kModels, Answer::json("{}", 500));
    // Sizes are fetched apart from the model list, so the tags address has to fail and the lms
    // tool has to go for the map to be empty.
    m_ollama.answer(QStringLiteral("/api/tags"), Answer::json("{}", 500));
    m_lmsPaths = {};
    makeService();
    status = startTask(m_service->status());
    ASSERT_TRUE(eventually([&] { return status->has_value(); }));
    EXPECT_FALSE((*status)->server);
    EXPECT_TRUE((*status)->models.isEmpty());
    EXPECT_TRUE((*status)->modelSizeBytes.isEmpty());
}

TEST_F(PolishServerTest, OllamaSizesGiveUpAfterTwoAndAHalfSeconds) {
    m_ollama.answer(QStringLiteral("/api/tags"), Answer::json(fixture("ollama-tags.json")).hold());
    auto sizes = startTask(m_service->fetchOllamaSizes());
    ASSERT_TRUE(eventually([&] { return m_ollama.pausedCount() == 1; }));
    // 2.4 s and then 0.1 s make up the 2.5 s; giving up yields an empty map, not an error.
    m_clock.advanceSeconds(2.4);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sizes->has_value());
    m_clock.advanceSeconds(0.1);
    ASSERT_TRUE(eventually([&] { return sizes->has_value(); }));
    EXPECT_TRUE((*sizes)->isEmpty());
}

TEST_F(PolishServerTest, SlowPolishesCountAcrossBothEngines) {
    m_defaults.setString(QStringLiteral("LocalPolishModel"), kModel);
    m_defaults.setBool(QStringLiteral("LocalPolishEnabled"), true);

    // A slow polish with the built-in model: the scripted model takes the whole budget.
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("apple"));
    m_model.replySeconds = 6;
    auto onDevice = startPolish();
    m_clock.advanceSeconds(6);
    ASSERT_TRUE(eventually([&] { return onDevice->has_value(); }));
    EXPECT_EQ(m_service->consecutiveSlowPolishes(), 1);

    // Then a slow one through the server: the second strike turns polish off.
    m_defaults.setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    // The service is still the same one, so its count stays at 1 when the engine changes; the
    // stored engine is read anew for each polish.
    m_lmStudio.answer(kChat, Answer::json(fixture("lmstudio-chat.json")).hold());
    auto server = startPolish();
    ASSERT_TRUE(eventually([&] { return m_lmStudio.pausedCount() == 1; }));
    // 6 s is the request's limit here too, since the default of 12 s is capped by the budget.
    m_clock.advanceSeconds(6);
    ASSERT_TRUE(eventually([&] { return server->has_value(); }));
    EXPECT_FALSE(m_defaults.boolValue(QStringLiteral("LocalPolishEnabled")));
    EXPECT_EQ(m_toasts.shown.size(), 1);
    EXPECT_TRUE(
        logged(QStringLiteral("Polish turned OFF: 2 consecutive attempts over budget on this computer (last "
                              "6.0s against 6.0s via llama-3.2-3b-instruct)")));
}
