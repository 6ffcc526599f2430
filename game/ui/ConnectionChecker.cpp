/*
 * Polls reachability every frame and turns it into two designer events. OnUpdate has to refresh
 * the connection flag before running the timer, because CheckTimer and the guards in Connection
 * and NoConnection all read it.
 */
#include "game/ui/ConnectionChecker.h"

#include "engine/core/Time.h"
#include "engine/platform/Reachability.h"

namespace StandardAssets {

engine::Ref<ConnectionChecker> ConnectionChecker::instance;

void ConnectionChecker::Fields(engine::FieldList<ConnectionChecker>& f) {
    f.Add("showInSeconds", &ConnectionChecker::showInSeconds)
        .Add("onConnection", &ConnectionChecker::onConnection)
        .Add("onNoConnection", &ConnectionChecker::onNoConnection);
}

void ConnectionChecker::OnCreate() {
    // The checker created last takes over the shared reference.
    instance = this;
    t = 0;
    onConnection.Resolve(*this, "onConnection");
    onNoConnection.Resolve(*this, "onNoConnection");
}

void ConnectionChecker::OnUpdate() {
    CheckConnection();
    CheckTimer();
}

void ConnectionChecker::CheckConnection() {
    connection = engine::Reachability::Current() != engine::NetworkReachability::NotReachable;
}

void ConnectionChecker::CheckTimer() {
    if (connection) {
        t = 0;
        Connection();
        return;
    }
    // Game time: a paused game never reports a missing connection.
    t += engine::Time::DeltaTime();
    // Restarting the timer makes the event repeat: at 30 it fires after 30 seconds offline and
    // about every 30 after that. Zero or less fires it on every offline frame.
    if (t >= static_cast<float>(showInSeconds)) {
        t = 0;
        NoConnection();
    }
}

void ConnectionChecker::Connection() {
    if (connection) onConnection.Invoke();
}

void ConnectionChecker::NoConnection() {
    if (!connection) onNoConnection.Invoke();
}

} // namespace StandardAssets
