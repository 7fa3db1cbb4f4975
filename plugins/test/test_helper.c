/* A library that one test plug-in needs; kept apart from the plug-ins so a copy can miss it. */
int TestHelper_Value(void) { return 42; }
