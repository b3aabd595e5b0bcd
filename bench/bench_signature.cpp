// Signing and checking update lists of 1,000, 100,000 and 1,000,000 lines as the publisher
// writes them (two digests a line, about 210 bytes): SignList, VerifyList and the patcher's
// whole CheckSignedList (signature, header, a digest on every line) against their floor, the
// SHA-512 of the list alone (what any scheme over the whole list must pay). Before
// the timings, the peak memory of one signing and one check, each size in a process of its
// own: the growth of the resident set over that of the list itself.

#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "update/crypto_init.h"
#include "update/digest.h"
#include "update/signature.h"
#include "update/signed_list.h"

namespace {

using namespace orvane::update;

constexpr int kSizes[] = {1'000, 100'000, 1'000'000};

std::string PublishedList(int lines) {
    std::string list =
        FormatSignedListHeader({7, 4'102'444'800}) + " orvane-publish highest=0000000001\r\n";
    list.reserve(list.size() + static_cast<std::size_t>(lines) * 200);
    char name[48];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(name, sizeof name, "data\\f%07d.dat", i);
        const std::string digest = ToHex(Sha256Of(name));
        list += std::string("E ") + name + ".gz " + name + " 0000000001 " +
                std::to_string(1000 + i) + " sha256=" + digest + " installed-sha256=" + digest +
                "\r\n";
    }
    return list;
}

// A fixed key: the first of RFC 8032's test vectors.
Ed25519SecretKey BenchKey() {
    Ed25519SecretKey key;
    const std::string seed =
        *ParseHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60", 32);
    const std::string pub =
        *ParseHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", 32);
    std::copy(seed.begin(), seed.end(), key.seed.begin());
    std::copy(pub.begin(), pub.end(), key.publicKey.begin());
    return key;
}

const std::string& ListOf(int lines) {
    static std::string lists[3];
    const int slot = lines == kSizes[0] ? 0 : lines == kSizes[1] ? 1 : 2;
    if (lists[slot].empty())
        lists[slot] = PublishedList(lines);
    return lists[slot];
}

void BM_SignList(benchmark::State& state) {
    const std::string& list = ListOf(static_cast<int>(state.range(0)));
    const Ed25519SecretKey key = BenchKey();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SignList(key, list));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
    state.counters["list_MiB"] = static_cast<double>(list.size()) / (1 << 20);
}

void BM_VerifyList(benchmark::State& state) {
    const std::string& list = ListOf(static_cast<int>(state.range(0)));
    const Ed25519SecretKey key = BenchKey();
    const Ed25519Signature signature = SignList(key, list);
    for (auto _ : state) {
        if (!VerifyList(key.publicKey, list, signature))
            state.SkipWithError("refused");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

void BM_CheckSignedList(benchmark::State& state) {
    const std::string& list = ListOf(static_cast<int>(state.range(0)));
    const Ed25519SecretKey key = BenchKey();
    const std::string signature = FormatSignatureFile(SignList(key, list));
    for (auto _ : state) {
        // What the patcher runs: the signature, the header, a digest on every line.
        const ListCheck check = CheckSignedList(list, signature, key.publicKey, 6, 0);
        if (check.verdict != ListVerdict::Accepted)
            state.SkipWithError(check.reason.c_str());
        benchmark::DoNotOptimize(check);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

void BM_Sha512Floor(benchmark::State& state) {
    const std::string& list = ListOf(static_cast<int>(state.range(0)));
    InitCrypto();
    unsigned char digest[64];
    for (auto _ : state) {
        gcry_md_hash_buffer(GCRY_MD_SHA512, digest, list.data(), list.size());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}

BENCHMARK(BM_SignList)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerifyList)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSignedList)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha512Floor)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond);

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each size in a child of its own, so the peak of one does not hide the next.
void PrintPeakMemory() {
    std::printf("peak memory beyond the list itself (resident set, KiB):\n");
    for (const int lines : kSizes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            const std::string list = PublishedList(lines);
            const Ed25519SecretKey key = BenchKey();
            InitCrypto();
            const long withList = PeakKiB();
            const std::string signature = FormatSignatureFile(SignList(key, list));
            const long afterSign = PeakKiB();
            const bool good = CheckSignedList(list, signature, key.publicKey, 6, 0).verdict ==
                              ListVerdict::Accepted;
            const long afterCheck = PeakKiB();
            std::printf("  %9d lines, list %8.1f MiB: list alone %ld, signing +%ld, check +%ld%s\n",
                        lines, static_cast<double>(list.size()) / (1 << 20), withList,
                        afterSign - withList, afterCheck - afterSign, good ? "" : " (REFUSED)");
            std::fflush(stdout);
            _exit(good ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PrintPeakMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
