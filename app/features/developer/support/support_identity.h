#pragma once

#include <QString>

class ApiSession;

// The account scope of the support pages: the user id, ":" and the current organisation (else
// the personal one). Empty when nobody is signed in or no organisation is known.
QString supportIdentity(const ApiSession &session);
