// The AddressSanitizer defaults of the test programs, which ASAN_OPTIONS still overrides.
// Every allocation and free records its stack, and storing 30 frames of each was a sixth of the
// time of the single-fault sweeps. Reports keep 10 frames of where a block was allocated and freed;
// what is caught, and the stack of the faulty access itself, stay as they were.

extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=10";
}
