// Placeholder until the module's first source lands.
int main() { return 0; }
