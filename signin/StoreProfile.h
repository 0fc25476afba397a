// The stored profile: what a successful way in leaves in the preference store and the wallet model.
#pragma once

#include "service/AllResonseData.h"

// Writes the stored profile and the three balances of Wallet from a successful way in. The caller flushes.
void StoreProfile(const AllResonseData& profile);
