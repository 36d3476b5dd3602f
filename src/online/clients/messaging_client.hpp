#pragma once
// Push messages: handlers for each received message and for the installation's registration token.
// Both are called on the main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "online/clients/async.hpp"

namespace ludo {

struct PushNotification {
    std::string title;
    std::string body;
};

struct PushMessage {
    std::optional<PushNotification> notification;  // absent when the message had neither title nor body
    std::string from;                              // the sender text, may be empty
    std::map<std::string, std::string> data;       // string data, in key order
};

// Local form: nothing arrives. http form: a server-sent-events stream from the messages URL, one
// JSON object {"title","body","from","data":{}} per event; an event named "token" carries the
// registration token as its text. The stream opens when the first handler is subscribed, stays
// open until the client goes, and reconnects after a pause when it drops.
class IMessagingClient {
public:
    using MessageHandler = std::function<void(const PushMessage&)>;
    // The token is a credential of this installation: never log or store it.
    using TokenHandler = std::function<void(const std::string& token)>;
    using Subscription = int;

    virtual ~IMessagingClient() = default;

    Subscription SubscribeMessageReceived(MessageHandler handler) {
        const auto id = messageReceived_.Subscribe(std::move(handler));
        SubscriptionsChanged();
        return id;
    }
    void UnsubscribeMessageReceived(Subscription id) {
        messageReceived_.Unsubscribe(id);
        SubscriptionsChanged();
    }
    Subscription SubscribeTokenReceived(TokenHandler handler) {
        const auto id = tokenReceived_.Subscribe(std::move(handler));
        SubscriptionsChanged();
        return id;
    }
    void UnsubscribeTokenReceived(Subscription id) {
        tokenReceived_.Unsubscribe(id);
        SubscriptionsChanged();
    }
    bool HasHandlers() const { return !messageReceived_.Empty() || !tokenReceived_.Empty(); }

protected:
    // Called on the main thread after every change of the handlers.
    virtual void SubscriptionsChanged() {}
    ClientEvent<const PushMessage&> messageReceived_;
    ClientEvent<const std::string&> tokenReceived_;
};

}  // namespace ludo
