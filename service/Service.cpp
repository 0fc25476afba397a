// Shared request convention.
