// parlenta-make-test-model: writes a GGML whisper model file with random weights.
//
// The file has exactly the layout that whisper.cpp's loader reads: the magic, the
// hyper-parameters, a mel filterbank, the vocabulary and every tensor of the
// encoder and decoder with its name, shape and type. Its text is noise, but
// loading, encoding, decoding, segments, token times, progress and abort are all
// real, which is what tests and benchmarks need without downloading a model.
//
// The weights are drawn from a seeded generator with a fan-in scale, so a run is
// numerically sane and the same options always give the same file. The decoder
// is shaped (see Model) so that greedy decoding ends its segments and advances
// through the audio instead of looping to the token limit.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMagic = 0x67676d6c; // "ggml"
constexpr int32_t kAudioCtx = 1500;
constexpr int32_t kTextCtx = 448;
constexpr int32_t kMels = 80;
constexpr int32_t kFftBins = 201; // 1 + 400 / 2
constexpr int32_t kSampleRate = 16000;

enum class FType : int32_t { F32 = 0, F16 = 1 };

struct Options {
    int32_t state = 64;
    int32_t layers = 1;
    int32_t heads = 2;
    int32_t vocab = 51865;
    FType ftype = FType::F16;
    uint64_t seed = 1;
    std::string output;
};

void usage(std::ostream& out)
{
    out << "usage: parlenta-make-test-model [--state N] [--layers N] [--heads N]\n"
           "                                [--vocab 51864|51865|51866] [--ftype f16|f32]\n"
           "                                [--seed N] OUTPUT\n"
           "Writes a GGML whisper model with random weights (audio and text parts share\n"
           "state, layers and heads; n_audio_ctx 1500, n_text_ctx 448, n_mels 80).\n";
}

bool parseInt(const char* text, long long min, long long max, long long& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        return false;
    value = v;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long long v = 0;
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            std::exit(0);
        } else if (arg == "--state" || arg == "--layers" || arg == "--heads" || arg == "--vocab" || arg == "--seed") {
            const char* value = next();
            const long long max = arg == "--seed" ? (1LL << 62) : arg == "--vocab" ? 51866 : 4096;
            const long long min = arg == "--seed" ? 0 : arg == "--vocab" ? 51864 : 1;
            if (!value || !parseInt(value, min, max, v)) {
                std::cerr << "parlenta-make-test-model: bad value for " << arg << "\n";
                return false;
            }
            if (arg == "--state")
                options.state = int32_t(v);
            else if (arg == "--layers")
                options.layers = int32_t(v);
            else if (arg == "--heads")
                options.heads = int32_t(v);
            else if (arg == "--vocab")
                options.vocab = int32_t(v);
            else
                options.seed = uint64_t(v);
        } else if (arg == "--ftype") {
            const char* value = next();
            if (value && std::strcmp(value, "f16") == 0)
                options.ftype = FType::F16;
            else if (value && std::strcmp(value, "f32") == 0)
                options.ftype = FType::F32;
            else {
                std::cerr << "parlenta-make-test-model: --ftype takes f16 or f32\n";
                return false;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "parlenta-make-test-model: unknown option " << arg << "\n";
            return false;
        } else if (options.output.empty()) {
            options.output = arg;
        } else {
            std::cerr << "parlenta-make-test-model: more than one output path\n";
            return false;
        }
    }
    if (options.output.empty()) {
        usage(std::cerr);
        return false;
    }
    if (options.state < 32) {
        std::cerr << "parlenta-make-test-model: --state must be at least 32\n";
        return false;
    }
    if (options.ftype == FType::F32)
        std::cerr << "parlenta-make-test-model: warning: whisper.cpp 1.9.1 loads an all-f32 model but cannot run it "
                     "on the CPU (its convolution needs f16 kernels)\n";
    if (options.layers == 2 && options.vocab != 51866)
        std::cerr << "parlenta-make-test-model: warning: whisper.cpp takes a model with two text layers for a "
                     "distilled one and decodes it without timestamps\n";
    if (options.state % options.heads != 0) {
        std::cerr << "parlenta-make-test-model: --state must be a multiple of --heads\n";
        return false;
    }
    return true;
}

// IEEE 754 binary16 from binary32, rounding to nearest even.
uint16_t toHalf(float value)
{
    uint32_t x = 0;
    std::memcpy(&x, &value, sizeof x);
    const uint32_t sign = (x >> 16) & 0x8000u;
    const uint32_t exponent = (x >> 23) & 0xffu;
    uint32_t mantissa = x & 0x7fffffu;
    if (exponent == 0xff) // inf or nan
        return uint16_t(sign | 0x7c00u | (mantissa ? 0x200u : 0u));
    int e = int(exponent) - 127 + 15;
    if (e >= 0x1f)
        return uint16_t(sign | 0x7c00u);
    if (e <= 0) {
        if (e < -10)
            return uint16_t(sign);
        mantissa |= 0x800000u;
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half; // may carry into the exponent, which is the right result
    return uint16_t(sign | half);
}

class Writer {
public:
    explicit Writer(const std::string& path)
        : out_(path, std::ios::binary | std::ios::trunc)
    {
    }
    bool good() const { return bool(out_); }

    void i32(int32_t v) { raw(&v, sizeof v); }
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void f32(float v) { raw(&v, sizeof v); }
    void raw(const void* data, size_t size) { out_.write(static_cast<const char*>(data), std::streamsize(size)); }

    // One tensor record: dimensions (innermost first), name, type, data.
    void tensor(const std::string& name, const std::vector<int32_t>& ne, FType type, const std::vector<float>& data)
    {
        i32(int32_t(ne.size()));
        i32(int32_t(name.size()));
        i32(int32_t(type));
        for (int32_t n : ne)
            i32(n);
        raw(name.data(), name.size());
        if (type == FType::F32) {
            raw(data.data(), data.size() * sizeof(float));
        } else {
            std::vector<uint16_t> half(data.size());
            for (size_t i = 0; i < data.size(); ++i)
                half[i] = toHalf(data[i]);
            raw(half.data(), half.size() * sizeof(uint16_t));
        }
    }

    bool finish()
    {
        out_.flush();
        const bool ok = bool(out_);
        out_.close();
        return ok;
    }

private:
    std::ofstream out_;
};

// Triangular filters on the mel scale with Slaney-style area normalisation.
std::vector<float> melFilterbank()
{
    auto hzToMel = [](double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); };
    auto melToHz = [](double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); };
    const double fMax = kSampleRate / 2.0;
    std::vector<double> edges(kMels + 2);
    for (int i = 0; i < kMels + 2; ++i)
        edges[i] = melToHz(hzToMel(0.0) + (hzToMel(fMax) - hzToMel(0.0)) * i / (kMels + 1));
    std::vector<float> filters(size_t(kMels) * kFftBins, 0.0f);
    for (int m = 0; m < kMels; ++m) {
        const double lo = edges[m], mid = edges[m + 1], hi = edges[m + 2];
        const double norm = 2.0 / (hi - lo);
        for (int k = 0; k < kFftBins; ++k) {
            const double f = fMax * k / (kFftBins - 1);
            double w = 0.0;
            if (f > lo && f <= mid)
                w = (f - lo) / (mid - lo);
            else if (f > mid && f < hi)
                w = (hi - f) / (hi - mid);
            filters[size_t(m) * kFftBins + k] = float(w * norm);
        }
    }
    return filters;
}

// The ordinary (non-special) tokens: the printable ASCII characters (so that " "
// exists, which the decoder's blank suppression looks up), then made-up syllable
// strings, about half of them with a leading blank so that tokens group into words.
std::vector<std::string> vocabulary(int count)
{
    static const char consonants[] = "bdfghklmnprstvwz";
    static const char vowels[] = "aeiou";
    constexpr int nc = sizeof consonants - 1, nv = sizeof vowels - 1, ns = nc * nv;
    std::vector<std::string> tokens;
    tokens.reserve(size_t(count));
    for (char c = ' '; c <= '~' && int(tokens.size()) < count; ++c)
        tokens.emplace_back(1, c);
    for (int n = 0; int(tokens.size()) < count; ++n) {
        // n in base ns, each digit one consonant-vowel syllable; unique per n.
        std::string word;
        int rest = n;
        do {
            const int s = rest % ns;
            word += consonants[s / nv];
            word += vowels[s % nv];
            rest /= ns;
        } while (rest > 0);
        if (n % 7 == 3)
            word += 'n';
        tokens.push_back((n % 2 == 0 ? " " : "") + word);
    }
    return tokens;
}

// The decoder is shaped so that greedy decoding behaves like a real model: text
// tokens are confident, and timestamps follow the token position.
//
// Some dimensions of the decoder's residual stream are reserved. The positional
// embedding writes four clocks into them (three that count timestamp ticks at
// different periods, one segment phase), each as a cosine/sine pair and its
// negation so that the stream's mean stays untouched; no layer writes to them,
// and only the timestamp and end rows of the tied output projection read them.
// The clocks carry most of the stream's energy, so the final norm's scale
// hardly varies and the timestamp logits come out as planned: at position p the
// best timestamp is kTicksPerToken * (p - 2), and it beats the best text token
// only at two positions out of every nine. The result is segments of seven text
// tokens, each closed by a timestamp pair, that advance through the window
// until the audio or the window ends. Text rows have an exact norm and the
// free dimensions of the final norm random signs: with the output projection
// tied to the token embedding, a plain norm would make every token its own most
// likely successor.
class Model {
public:
    Model(const Options& options, Writer& writer)
        : o_(options)
        , w_(writer)
        , rng_(options.seed)
        , free_(options.state - kReserved)
    {
        // Energy of the stream's free part: token row, position row, branches.
        const double freeEnergy = kTextNorm * kTextNorm + kPositionNorm * kPositionNorm + kBranchNorm * kBranchNorm;
        amplitude_ = std::sqrt(freeEnergy); // four clocks x two pairs: 8 A^2 = 8 x the free energy
        const double rms = std::sqrt((freeEnergy + 8.0 * amplitude_ * amplitude_) / o_.state);
        clockGain_ = kLogitUnit * rms / amplitude_;
        // A text logit is a row (norm kTextNorm) against the normalised free part.
        const double freeNorm = std::sqrt(freeEnergy) / rms;
        freeGain_ = kTextSpread * std::sqrt(double(free_)) / (kTextNorm * freeNorm);
    }

    void write()
    {
        const int32_t s = o_.state;
        // Encoder: sinusoidal positions as in whisper, two convolutions, blocks.
        {
            std::vector<float> pe(size_t(s) * kAudioCtx);
            const int half = s / 2;
            const double step = std::log(10000.0) / std::max(1, half - 1);
            for (int t = 0; t < kAudioCtx; ++t)
                for (int i = 0; i < half; ++i) {
                    const double angle = t * std::exp(-step * i);
                    pe[size_t(t) * s + i] = float(std::sin(angle));
                    pe[size_t(t) * s + half + i] = float(std::cos(angle));
                }
            w_.tensor("encoder.positional_embedding", {s, kAudioCtx}, FType::F32, pe);
        }
        weight("encoder.conv1.weight", {3, kMels, s}, 3 * kMels, convType());
        w_.tensor("encoder.conv1.bias", {1, s}, FType::F32, normal(size_t(s), 0.02f));
        weight("encoder.conv2.weight", {3, s, s}, 3 * s, convType());
        w_.tensor("encoder.conv2.bias", {1, s}, FType::F32, normal(size_t(s), 0.02f));
        for (int l = 0; l < o_.layers; ++l)
            block("encoder.blocks." + std::to_string(l), false);
        norm("encoder.ln_post");

        // Decoder.
        decoderPositions();
        tokenEmbedding();
        for (int l = 0; l < o_.layers; ++l)
            block("decoder.blocks." + std::to_string(l), true);
        std::vector<float> gain(static_cast<size_t>(s));
        std::bernoulli_distribution coin(0.5);
        for (int32_t i = 0; i < s; ++i) {
            if (i < kConstantDim)
                gain[size_t(i)] = float(clockGain_);
            else if (i == kConstantDim)
                gain[size_t(i)] = 0.0f; // the constant comes from the bias alone, whatever the input
            else
                gain[size_t(i)] = float(coin(rng_) ? freeGain_ : -freeGain_);
        }
        std::vector<float> bias(size_t(s), 0.0f);
        bias[kConstantDim] = kConstantBias;
        w_.tensor("decoder.ln.weight", {s}, FType::F32, gain);
        w_.tensor("decoder.ln.bias", {s}, FType::F32, bias);
    }

private:
    static constexpr int kReserved = 17; // four clocks x four dimensions, one constant
    static constexpr int kConstantDim = 16;
    static constexpr int kClocks = 4; // three tick clocks, then the segment phase
    static constexpr double kClockPeriods[3] = {30.0, 180.0, 3600.0}; // in timestamp ticks (20 ms)
    static constexpr double kClockWeights[3] = {150.0, 20.0, 200.0}; // logits at full alignment
    static constexpr double kPhaseWeight = 200.0;
    static constexpr double kTicksPerToken = 15.0; // 0.3 s of audio per token
    static constexpr double kWindowTicks = 1500.0; // 30 s
    // The logits at position p choose token p + 1; the prompt is sot, language,
    // task, so position 2 chooses the first timestamp.
    static constexpr int kFirstDecision = 2;
    static constexpr int kSegmentPeriod = 9; // seven text tokens and a timestamp pair
    static constexpr double kBoundaryPhase = 1.5; // segment end at phase 1, next start at 2
    static constexpr double kTextNorm = 10.0;
    static constexpr double kPositionNorm = 8.0;
    static constexpr double kBranchNorm = 4.0;
    static constexpr double kTextSpread = 10.0; // spread of the text logits
    static constexpr double kLogitUnit = 100.0; // logit per unit of a reserved row weight
    static constexpr float kConstantBias = 100.0f;

    FType convType() const { return o_.ftype == FType::F32 ? FType::F32 : FType::F16; }

    std::vector<float> normal(size_t n, float scale)
    {
        std::normal_distribution<float> dist(0.0f, scale);
        std::vector<float> v(n);
        for (float& x : v)
            x = dist(rng_);
        return v;
    }

    // Random values with an exact norm in row[from, to).
    void randomRow(float* row, int32_t from, int32_t to, double norm)
    {
        std::normal_distribution<double> dist(0.0, 1.0);
        double sum = 0;
        std::vector<double> v(size_t(to - from));
        for (double& x : v) {
            x = dist(rng_);
            sum += x * x;
        }
        const double scale = norm / std::sqrt(sum);
        for (int32_t i = from; i < to; ++i)
            row[i] = float(v[size_t(i - from)] * scale);
    }

    void weight(const std::string& name, const std::vector<int32_t>& ne, int fanIn, FType type)
    {
        size_t n = 1;
        for (int32_t d : ne)
            n *= size_t(d);
        w_.tensor(name, ne, type, normal(n, 1.0f / std::sqrt(float(fanIn))));
    }

    void norm(const std::string& prefix)
    {
        const size_t s = size_t(o_.state);
        w_.tensor(prefix + ".weight", {o_.state}, FType::F32, std::vector<float>(s, 1.0f));
        w_.tensor(prefix + ".bias", {o_.state}, FType::F32, std::vector<float>(s, 0.0f));
    }

    // A residual branch's output projection and bias. In the encoder each branch
    // adds about a tenth of unit size per dimension; in the decoder all branches
    // together add about kBranchNorm and never write to the reserved dimensions.
    void branchOutput(const std::string& prefix, int32_t inputs, bool decoder)
    {
        const int32_t s = o_.state;
        const double perDim = decoder ? kBranchNorm / std::sqrt(3.0 * o_.layers * free_) : 0.3 / std::sqrt(o_.layers);
        std::vector<float> w = normal(size_t(inputs) * s, float(perDim / std::sqrt(double(inputs))));
        std::vector<float> b = normal(size_t(s), 0.02f);
        if (decoder)
            for (int32_t o = 0; o < kReserved; ++o) {
                std::fill_n(w.begin() + ptrdiff_t(size_t(o) * inputs), inputs, 0.0f);
                b[size_t(o)] = 0.0f;
            }
        w_.tensor(prefix + ".weight", {inputs, s}, o_.ftype, w);
        w_.tensor(prefix + ".bias", {s}, FType::F32, b);
    }

    void attention(const std::string& prefix, bool decoder)
    {
        const int32_t s = o_.state;
        weight(prefix + ".query.weight", {s, s}, s, o_.ftype);
        w_.tensor(prefix + ".query.bias", {s}, FType::F32, normal(size_t(s), 0.02f));
        weight(prefix + ".key.weight", {s, s}, s, o_.ftype);
        weight(prefix + ".value.weight", {s, s}, s, o_.ftype);
        w_.tensor(prefix + ".value.bias", {s}, FType::F32, normal(size_t(s), 0.02f));
        branchOutput(prefix + ".out", s, decoder);
    }

    void block(const std::string& prefix, bool decoder)
    {
        const int32_t s = o_.state;
        norm(prefix + ".attn_ln");
        attention(prefix + ".attn", decoder);
        if (decoder) {
            norm(prefix + ".cross_attn_ln");
            attention(prefix + ".cross_attn", decoder);
        }
        norm(prefix + ".mlp_ln");
        weight(prefix + ".mlp.0.weight", {s, 4 * s}, s, o_.ftype);
        w_.tensor(prefix + ".mlp.0.bias", {4 * s}, FType::F32, normal(size_t(4 * s), 0.02f));
        branchOutput(prefix + ".mlp.2", 4 * s, decoder);
    }

    static double tickAngle(int clock, double ticks) { return 2.0 * M_PI * ticks / kClockPeriods[clock]; }
    static double phaseAngle(double position) { return 2.0 * M_PI * position / kSegmentPeriod; }

    // Writes a clock as cos, sin, -cos, -sin times value into its four dimensions.
    static void setClock(float* row, int clock, double angle, double value)
    {
        row[4 * clock] = float(value * std::cos(angle));
        row[4 * clock + 1] = float(value * std::sin(angle));
        row[4 * clock + 2] = float(-value * std::cos(angle));
        row[4 * clock + 3] = float(-value * std::sin(angle));
    }

    void decoderPositions()
    {
        const int32_t s = o_.state;
        std::vector<float> pe(size_t(s) * kTextCtx, 0.0f);
        for (int p = 0; p < kTextCtx; ++p) {
            float* row = pe.data() + size_t(p) * s;
            randomRow(row, kReserved, s, kPositionNorm);
            const double ticks = kTicksPerToken * (p - kFirstDecision);
            for (int c = 0; c < 3; ++c)
                setClock(row, c, tickAngle(c, ticks), amplitude_);
            setClock(row, 3, phaseAngle(p), amplitude_);
        }
        w_.tensor("decoder.positional_embedding", {s, kTextCtx}, FType::F32, pe);
    }

    void tokenEmbedding()
    {
        const int32_t s = o_.state;
        const int32_t nVocab = o_.vocab;
        const bool multilingual = nVocab >= 51865;
        const int32_t eot = multilingual ? 50257 : 50256;
        // The loader's numbering: timestamps follow "begin", which moves with the
        // number of language tokens of a multilingual vocabulary.
        const int32_t beg = 50363 + (multilingual ? (nVocab - 51765 - 1) - 98 : 0);

        std::vector<float> te(size_t(s) * nVocab, 0.0f);
        for (int32_t t = 0; t < nVocab; ++t)
            randomRow(te.data() + size_t(t) * s, kReserved, s, kTextNorm);

        // A timestamp must beat the best text token (about four spreads) at the
        // phases 1 and 2 mod 9 (segment end and the next start), where the phase
        // term is cos(pi/9) of its weight, and lose at the phases 0 and 3, where
        // it is cos(3 pi/9); the constant sits halfway between.
        const double peak = kClockWeights[0] + kClockWeights[1] + kClockWeights[2];
        const double textMax = 4.5 * kTextSpread;
        const double mid = (std::cos(M_PI / 9) + std::cos(3 * M_PI / 9)) / 2.0;
        const double constant = textMax - peak - kPhaseWeight * mid;

        // Each of the clock's four dimensions carries half of a pair's weight.
        auto shape = [&](int32_t token, double ticks, double noise) {
            float* row = te.data() + size_t(token) * s;
            for (int32_t i = kReserved; i < s; ++i)
                row[i] = float(row[i] * noise);
            for (int c = 0; c < 3; ++c)
                setClock(row, c, tickAngle(c, ticks), kClockWeights[c] / kLogitUnit / 2.0);
            setClock(row, 3, phaseAngle(kBoundaryPhase), kPhaseWeight / kLogitUnit / 2.0);
            row[kConstantDim] = float(constant / kConstantBias);
        };
        // Timestamp k at tick k, with barely any noise: the clocks decide.
        for (int32_t k = 0; beg + k < nVocab; ++k)
            shape(beg + k, k, 0.05);
        // The end token acts as a timestamp at the first segment end past the
        // window, so a full window ends once its timestamps have run out.
        int endPosition = kFirstDecision + kSegmentPeriod - 1;
        while (kTicksPerToken * (endPosition - kFirstDecision) <= kWindowTicks)
            endPosition += kSegmentPeriod;
        shape(eot, kTicksPerToken * (endPosition - kFirstDecision), 1.0);
        w_.tensor("decoder.token_embedding.weight", {s, nVocab}, o_.ftype, te);
    }

    const Options& o_;
    Writer& w_;
    std::mt19937_64 rng_;
    int32_t free_;
    double amplitude_ = 0;
    double clockGain_ = 0;
    double freeGain_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;

    const std::string temp = options.output + ".part";
    Writer writer(temp);
    if (!writer.good()) {
        std::cerr << "parlenta-make-test-model: cannot write " << temp << "\n";
        return 1;
    }

    const int32_t s = options.state;
    writer.u32(kMagic);
    for (int32_t v : {options.vocab, kAudioCtx, s, options.heads, options.layers, kTextCtx, s, options.heads,
                      options.layers, kMels, int32_t(options.ftype)})
        writer.i32(v);

    writer.i32(kMels);
    writer.i32(kFftBins);
    for (float f : melFilterbank())
        writer.f32(f);

    // The ordinary tokens only; the loader names the special tokens itself
    // ("[_EOT_]", "[_TT_1]", ...) from the vocabulary size.
    const bool multilingual = options.vocab >= 51865;
    const auto tokens = vocabulary(multilingual ? 50257 : 50256);
    writer.i32(int32_t(tokens.size()));
    for (const std::string& token : tokens) {
        writer.u32(uint32_t(token.size()));
        writer.raw(token.data(), token.size());
    }

    Model(options, writer).write();

    if (!writer.finish() || std::rename(temp.c_str(), options.output.c_str()) != 0) {
        std::remove(temp.c_str());
        std::cerr << "parlenta-make-test-model: writing " << options.output << " failed\n";
        return 1;
    }
    return 0;
}
