// A library of the test's own for the loader to open: built beside the test, never linked to it.
extern "C" int xq_fixture_answer()
{
    return 42;
}

extern "C" int xq_fixture_twice(int x)
{
    return 2 * x;
}
