/* Included before every source file of the build: asks for _FORTIFY_SOURCE=2 only where no level
   was set, by the user's flags, a packager's CPPFLAGS or the toolchain itself, and only where it
   can work: with optimisation. */
#if !defined(_FORTIFY_SOURCE) && defined(__OPTIMIZE__)
#define _FORTIFY_SOURCE 2
#endif
