// Rewrites 16-bit PCM WAV files as IMA ADPCM WAV files, a quarter of their size, for the web
// build's preloaded content (libsndfile reads both without any codec library of its own).
//
//   wav-adpcm IN.wav OUT.wav
#include <sndfile.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wav-adpcm IN.wav OUT.wav\n");
        return 1;
    }
    SF_INFO in{};
    SNDFILE* src = sf_open(argv[1], SFM_READ, &in);
    if (!src) {
        std::fprintf(stderr, "wav-adpcm: cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    SF_INFO out{};
    out.samplerate = in.samplerate;
    out.channels = in.channels;
    out.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE* dst = sf_open(argv[2], SFM_WRITE, &out);
    if (!dst) {
        std::fprintf(stderr, "wav-adpcm: cannot write %s: %s\n", argv[2], sf_strerror(nullptr));
        sf_close(src);
        return 1;
    }
    std::vector<short> block(static_cast<size_t>(4096) * static_cast<size_t>(in.channels));
    bool ok = true;
    for (;;) {
        const sf_count_t n = sf_readf_short(src, block.data(), 4096);
        if (n <= 0) break;
        if (sf_writef_short(dst, block.data(), n) != n) {
            ok = false;
            break;
        }
    }
    sf_close(src);
    if (sf_close(dst) != 0 || !ok) {
        std::fprintf(stderr, "wav-adpcm: could not finish %s\n", argv[2]);
        return 1;
    }
    return 0;
}
