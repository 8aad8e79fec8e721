#pragma once

// What changed in the hosted authentication client's session.
enum class HostedAuthEvent {
    // The session restored by initialize, or none.
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    // A refresh brought other user data (e-mail or metadata) for the same session.
    userUpdated,
};
