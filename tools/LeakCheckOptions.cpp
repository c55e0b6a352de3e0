// In a build with the leak checker, the checker of this toolchain can misread the thread-local
// blocks that the component (a library loaded at run time) gives the host's threads, and crash at
// the host's exit, whatever the run did. Thread-local storage is left out of its roots: the host
// and the component keep no heap memory reachable only from a thread-local.
extern "C" const char *__lsan_default_options()
{
    return "use_tls=0";
}
