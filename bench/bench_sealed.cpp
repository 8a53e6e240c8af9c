// Seal and Unseal against raw EVP encryption and decryption of the same buffers, each into an output buffer
// of its own as theirs (allocated, not filled), in one run, with the ratios of their throughputs printed at the end, and against what `openssl speed` gives the
// cipher alone on this machine; and what a wrong password costs an open, in all three key forms.
#include "document/disk_document.h"
#include "sealed/sealed.h"
#include "tests/support/pieces.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const unsigned char kPassword[] = "benchmark password";
// The array ends in a zero byte that is no part of the password: sizeof gives 19, the password has
// 18.
const int kPasswordLength = sizeof kPassword - 1;

// Random input, made before each timed loop so that its cost stays out of the figures. RAND_bytes
// takes its count as an int; the largest size registered below, 64 MiB, is 67108864 and fits.
std::vector<unsigned char> Plain(int64_t size)
{
    std::vector<unsigned char> v(static_cast<size_t>(size));
    RAND_bytes(v.data(), static_cast<int>(v.size()));
    return v;
}

// What raw EVP does for a sealed file of the same size: a derivation, a cipher pass, one output buffer.
int RawCipher(const unsigned char* in, int length, int encrypt, unsigned char* out)
{
    unsigned char key[32], iv[16];
    // A fixed salt gives the same key and IV on every call, so what one call encrypts another can
    // decrypt.
    const unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // One round of MD5 yields the 48 bytes of key and IV as three 16-byte digests, so the
    // derivation costs next to nothing beside the cipher pass.
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt, kPassword, kPasswordLength, 1, key, iv);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    // The steps stop at the first that fails. The final call writes after the n bytes already out:
    // encrypting, it adds the padding, a whole block when the input is a multiple of 16, so
    // 1048576 bytes become 1048592.
    int ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt) &&
             EVP_CipherUpdate(ctx, out, &n, in, length) && EVP_CipherFinal_ex(ctx, out + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    return ok ? n + m : -1;
}

void BM_Seal(benchmark::State& state)
{
    auto plain = Plain(state.range(0));
    for (auto _ : state)
    {
        SealedBuffer out{nullptr, 0};
        if (Seal(plain.data(), static_cast<int>(plain.size()), kPassword, kPasswordLength, &out) != 0)
            state.SkipWithError("Seal failed");
        benchmark::DoNotOptimize(out.data);
        // Seal leaves the buffer to its caller, so it is released on each pass, within the timed
        // loop, as the raw benchmark does with its own.
        free(out.data);
    }
    // Counts plaintext bytes only, as the other throughput benchmarks do, so that their rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_RawEncrypt(benchmark::State& state)
{
    auto plain = Plain(state.range(0));
    for (auto _ : state)
    {
        // Allocated inside the loop so that the cost of fresh memory is timed here as it is for
        // Seal. The 32 spare bytes cover the padding, at most 16.
        auto* out = static_cast<unsigned char*>(malloc(plain.size() + 32));
        if (RawCipher(plain.data(), static_cast<int>(plain.size()), 1, out) < 0)
            state.SkipWithError("encrypt failed");
        benchmark::DoNotOptimize(out);
        free(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Unseal(benchmark::State& state)
{
    auto plain = Plain(state.range(0));
    SealedBuffer sealed{nullptr, 0};
    // Sealed once, before the loop: only Unseal is timed, and each pass reads the same sealed
    // bytes, which are freed after the last one.
    Seal(plain.data(), static_cast<int>(plain.size()), kPassword, kPasswordLength, &sealed);
    for (auto _ : state)
    {
        SealedBuffer out{nullptr, 0};
        if (Unseal(sealed.data, sealed.size, kPassword, kPasswordLength, &out) != 0)
            state.SkipWithError("Unseal failed");
        benchmark::DoNotOptimize(out.data);
        free(out.data);
    }
    free(sealed.data);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_RawDecrypt(benchmark::State& state)
{
    auto plain = Plain(state.range(0));
    std::vector<unsigned char> cipher(plain.size() + 32);
    // The ciphertext's length, padding included; the decryption below must be given exactly this
    // many bytes, not the size of the vector.
    int length = RawCipher(plain.data(), static_cast<int>(plain.size()), 1, cipher.data());
    for (auto _ : state)
    {
        auto* out = static_cast<unsigned char*>(malloc(static_cast<size_t>(length)));
        if (RawCipher(cipher.data(), length, 0, out) < 0)
            state.SkipWithError("decrypt failed");
        benchmark::DoNotOptimize(out);
        free(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Opening a sealed file on disk with a wrong password: the document tries every key form.
void BM_OpenWithAWrongPassword(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), 'x');
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char dir[] = "/tmp/quorvelle-bench-XXXXXX";
    if (!mkdtemp(dir))
        return state.SkipWithError("no folder");
    std::string path = std::string(dir) + "/doc.txts";
    DiskDocument document;
    if (!document.Save(DiskDocument::PlanSaveAs(path), "right",
                       OnePiece(text.data(), text.size()))
             .Done())
        return state.SkipWithError("could not save");
    for (auto _ : state)
    {
        // A new DocumentFile for each pass, so the time covers examining the file as well as the
        // refused open.
        DocumentFile file;
        // Only kWrongPassword counts as the expected refusal; a file that can't be examined, or an
        // open that ends in another way, is reported as an error instead of being timed as a
        // refusal.
        if (!file.Examine(path).Done() ||
            document.Open(file, "wrong", [](const char*, size_t) { return true; }).cause !=
                DocumentResult::kWrongPassword)
            state.SkipWithError("the wrong password was not refused");
    }
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_OpenWithAWrongPassword)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

// MinTime also becomes part of the benchmark's name, as "/min_time:1.000", which Time has to allow
// for when it looks a result up.
#define SIZES Arg(1 << 20)->Arg(16 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK(BM_Seal)->SIZES;
BENCHMARK(BM_RawEncrypt)->SIZES;
BENCHMARK(BM_Unseal)->SIZES;
BENCHMARK(BM_RawDecrypt)->SIZES;

// Keeps each run's time per iteration, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The library calls this as results come in. The times are noted under the full benchmark
    // name, then the base class prints its table as usual.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // To be called after the benchmarks have run, since it reads the times ReportRuns stored. A
    // benchmark left out of the run, by a filter for instance, just has no line here.
    void PrintRatios()
    {
        // The cipher's own speed on this machine, in bytes per second, as openssl measures it on 1 MiB blocks.
        const double encrypt = OpensslSpeed(false), decrypt = OpensslSpeed(true);
        std::printf("\nopenssl speed -evp aes-256-cbc, 1 MiB blocks: encrypt %.2f GB/s, decrypt %.2f GB/s\n",
                    encrypt / 1e9, decrypt / 1e9);
        std::printf("throughput against openssl speed (informative: openssl reuses one buffer, while Seal and "
                    "Unseal derive a key, and take and fill a new output buffer, whose pages the system must map)\n");
        for (int mib : {1, 16, 64})
        {
            // Rebuilds the argument part of the name: 16 gives "/16777216".
            std::string arg = "/" + std::to_string(mib << 20);
            Speed("Seal / openssl encrypt", mib, "BM_Seal" + arg, encrypt);
            Speed("Unseal / openssl decrypt", mib, "BM_Unseal" + arg, decrypt);
        }
        std::printf("\nthroughput ratio (higher is better; goal: Seal >= 0.90 x raw encrypt, Unseal >= 0.70 x raw decrypt)\n");
        for (int mib : {1, 16, 64})
        {
            std::string arg = "/" + std::to_string(mib << 20);
            Ratio("Seal / raw encrypt", mib, "BM_RawEncrypt" + arg, "BM_Seal" + arg, 0.90);
            Ratio("Unseal / raw decrypt", mib, "BM_RawDecrypt" + arg, "BM_Unseal" + arg, 0.70);
        }
    }

private:
    // Bytes per second from the machine-readable output (-mr), where the line starting with "+F"
    // carries the speed after its last colon. Stays 0 if the command can't be run or prints no
    // such line, and Speed then prints nothing.
    static double OpensslSpeed(bool decrypt)
    {
        std::string command = std::string("openssl speed -mr -seconds 1 -bytes 1048576 ") +
                              (decrypt ? "-decrypt " : "") + "-evp aes-256-cbc 2>/dev/null";
        double speed = 0;
        if (FILE* out = popen(command.c_str(), "r"))
        {
            char line[256];
            while (std::fgets(line, sizeof line, out))
                if (const char* last = std::strrchr(line, ':'); line[0] == '+' && line[1] == 'F' && last)
                    speed = std::atof(last + 1);
            pclose(out);
        }
        return speed;
    }

    // Looks for the name with its minimum time first, then for the bare name. Null means that no
    // such run was reported; otherwise the pointer leads into m_times.
    const double* Time(const std::string& name) const
    {
        auto a = m_times.find(name + "/min_time:1.000");
        if (a == m_times.end())
            a = m_times.find(name);
        return a == m_times.end() ? nullptr : &a->second;
    }

    // Divides the bytes of one pass by its time: 16 MiB in 10 ms is 16777216 / 0.01, or 1.68 GB/s,
    // which is then set against the reference.
    void Speed(const char* what, int mib, const std::string& ours, double reference)
    {
        const double* t = Time(ours);
        if (!t || reference <= 0)
            return;
        // The reporter's times are in the benchmark's unit, milliseconds.
        double speed = (double(mib) * (1 << 20)) / (*t / 1e3);
        std::printf("  %-26s %3d MiB: %.2f GB/s = %.3f\n", what, mib, speed / 1e9, speed / reference);
    }

    // Both runs handle the same number of bytes, so the ratio of throughputs is the inverse ratio
    // of times, raw over ours: 19 ms raw against 20 ms is 0.950. A missed goal is only printed;
    // the exit status stays 0.
    void Ratio(const char* what, int mib, const std::string& raw, const std::string& ours, double goal)
    {
        const double *a = Time(raw), *b = Time(ours);
        if (!a || !b)
            return;
        double ratio = *a / *b;
        std::printf("  %-22s %3d MiB: %.3f  %s\n", what, mib, ratio, ratio >= goal ? "meets the goal" : "BELOW THE GOAL");
    }

    std::map<std::string, double> m_times;
};
}

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, and must come before the run for them to have
    // effect.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
