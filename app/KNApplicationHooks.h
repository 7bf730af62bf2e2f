#pragma once

namespace kinora {

// Lets the screens reach the application delegate (YCApplicationHooks): each answer asks
// the shared delegate of the moment, and is empty without one. Keeps the ending and the
// launcher that were set. Idempotent.
void installApplicationHooks();

} // namespace kinora
