// The least a window costs that wakes at a given rate and shows a change:
// an SDL window with an OpenGL context (the same libraries and renderer as
// the program) that sleeps PERIOD milliseconds, clears a small rectangle and
// copies it to the screen, and does nothing else. process_measure runs it
// beside the program at the program's own present rate, so the program's
// figure can be read against what merely waking and presenting costs on the
// machine.
// Usage: wake_floor PERIOD_MS [WIDTH HEIGHT]
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wake_floor PERIOD_MS [WIDTH HEIGHT]\n");
        return 2;
    }
    const int period = std::atoi(argv[1]);
    const int width = argc > 3 ? std::atoi(argv[2]) : 20;
    const int height = argc > 3 ? std::atoi(argv[3]) : 20;
    setenv("LP_NUM_THREADS", "0", 0);  // as the program renders
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("wake floor", 0, 0, 460, 760, SDL_WINDOW_OPENGL);
    if (window == nullptr) return 1;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl == nullptr) return 1;
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.11f, 0.11f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    using CopyFn = void (*)(Display*, ::Window, int, int, int, int);
    const auto copy = reinterpret_cast<CopyFn>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
    const bool x11 = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
    for (int step = 0;; ++step) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, period)) {
            if (event.type == SDL_QUIT) break;
            continue;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(100 + step % 50, 100, width, height);
        glClearColor(step % 2 ? 0.2f : 0.3f, 0.11f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        if (x11 && copy) {
            copy(info.info.x11.display, info.info.x11.window, 100 + step % 50, 100, width, height);  // rows from the bottom
        } else {
            SDL_GL_SwapWindow(window);
        }
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
