/* Stands in, for dpkg-shlibdeps, for the libraries the game opens at run time instead of linking
 * them: the window library opens the GL library to draw in a window on the display and EGL for
 * the offscreen windows of headless runs. This program links both and refers to one function of
 * each, so that the package's dependencies name their packages (cmake/DebianDepends.cmake). It
 * is built only for packaging, and never installed or run. */

/* Declared here rather than through the GL headers, which the build does not otherwise need. */
extern const unsigned char* glGetString(unsigned int name);
extern void* eglGetDisplay(void* nativeDisplay);

/* Stored through a volatile table, so that the references are kept in the program. */
typedef void (*Function)(void);
static volatile Function kUsed[] = {(Function)glGetString, (Function)eglGetDisplay};

int main(void) {
    return kUsed[0] == kUsed[1];
}
