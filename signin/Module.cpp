// Placeholder until the first controller lands.
