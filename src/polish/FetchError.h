#pragma once

#include <QString>

// Why a request to a local chat server gave no answer to judge. The descriptions are what the polish
// log shows after "Polish failed: "; they name no address and no text of the request.
struct FetchError {
    enum class Kind {
        timedOut,   // one of the limits below ran out first
        cancelled,  // the dictation was cancelled while the request ran
        tooLarge,   // the answer grew past the size cap
        transport,  // refused, closed half-way, not HTTP: what the network stack reported
    };
    // Which limit ended a timed-out request: Qt's idle limit of the request itself, the caller's hard
    // deadline, or the limit of one whole exchange.
    enum class Limit { none, request, hardDeadline, exchange };

    Kind kind = Kind::transport;
    Limit limit = Limit::none;
    QString detail;  // the network stack's own words, for transport errors

    static FetchError timedOut(Limit limit) { return {Kind::timedOut, limit, {}}; }
    static FetchError cancelled() { return {Kind::cancelled, Limit::none, {}}; }
    static FetchError tooLarge() { return {Kind::tooLarge, Limit::none, {}}; }
    static FetchError transport(QString detail) { return {Kind::transport, Limit::none, std::move(detail)}; }

    bool isTimeout() const { return kind == Kind::timedOut; }
    QString description() const;
};
