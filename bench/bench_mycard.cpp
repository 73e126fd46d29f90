// The MyCard receipt's hot paths against their baselines in the same run:
//   the DES text cipher (KVPublic::Cryptography::Des) over a 32 KiB receipt, about the largest receipt
//   request 3 carries, against OpenSSL's legacy-provider DES-ECB over the same bytes (the outputs are checked
//   equal before timing);
//   one keychain save of the kept-receipt list with its flush (the primary store and the DES backup file
//   written atomically, as each paid MyCard result does on the main thread) against a 16 ms frame.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/cryptography/Des.h"
#include "framework/sdk/keychain/Keychain.h"
#include "testkit/ShippedSettings.h"
#include "testkit/TempFolder.h"

namespace {

constexpr size_t kReceipt = 32 * 1024;

std::string ReceiptText() {
    std::string text;
    text.reserve(kReceipt);
    const std::string result =
        R"({"ReturnCode":"1","ReturnMsg":"Success","PayResult":"3","FacTradeSeq":"A1","MyCardTradeNo":"MC0000001"})";
    while (text.size() < kReceipt)
        text += result;
    text.resize(kReceipt);
    return text;
}

std::string EncryptKey() {
    VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
    return VAvivozozo::Secrets::Get("PaymentEncryptKey");
}

// Single DES from OpenSSL's legacy provider, in a library context of its own.
class OpensslDes {
public:
    OpensslDes() {
        m_ctx = OSSL_LIB_CTX_new();
        m_legacy = OSSL_PROVIDER_load(m_ctx, "legacy");
        m_default = OSSL_PROVIDER_load(m_ctx, "default");
        m_cipher = EVP_CIPHER_fetch(m_ctx, "DES-ECB", nullptr);
        m_cc = EVP_CIPHER_CTX_new();
    }
    ~OpensslDes() {
        EVP_CIPHER_CTX_free(m_cc);
        EVP_CIPHER_free(m_cipher);
        if (m_default) OSSL_PROVIDER_unload(m_default);
        if (m_legacy) OSSL_PROVIDER_unload(m_legacy);
        OSSL_LIB_CTX_free(m_ctx);
    }
    bool Usable() const { return m_cipher && m_cc; }
    // PKCS#7-padded ECB of `plain` under the 8 key bytes into `out`; false on an error.
    bool Encrypt(const std::string& key, const std::string& plain, std::string& out) {
        out.resize(plain.size() + 8);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int n = 0, tail = 0;
        if (EVP_EncryptInit_ex2(m_cc, m_cipher, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                                nullptr) != 1 ||
            EVP_EncryptUpdate(m_cc, o, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) != 1 ||
            EVP_EncryptFinal_ex(m_cc, o + n, &tail) != 1)
            return false;
        out.resize(static_cast<size_t>(n + tail));
        return true;
    }

private:
    OSSL_LIB_CTX* m_ctx = nullptr;
    OSSL_PROVIDER* m_legacy = nullptr;
    OSSL_PROVIDER* m_default = nullptr;
    EVP_CIPHER* m_cipher = nullptr;
    EVP_CIPHER_CTX* m_cc = nullptr;
};

void BM_DesReceipt_32KiB(benchmark::State& state) {
    const std::string key = EncryptKey();
    const std::string receipt = ReceiptText();
    OpensslDes openssl;
    std::string raw;
    if (!openssl.Usable() || !openssl.Encrypt(key, receipt, raw)) {
        state.SkipWithError("no legacy DES");
        return;
    }
    const engine::Bytes bytes(raw.begin(), raw.end());
    if (KVPublic::Cryptography::Des::Encrypt(receipt, key) != engine::text::HexUpper(bytes)) {
        state.SkipWithError("the project's cipher differs from OpenSSL's");
        return;
    }
    for (auto _ : state) {
        std::string cipher = KVPublic::Cryptography::Des::Encrypt(receipt, key);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReceipt));
}

void BM_OpensslDesEcb_32KiB_Baseline(benchmark::State& state) {
    const std::string key = EncryptKey();
    const std::string receipt = ReceiptText();
    OpensslDes openssl;
    std::string out;
    if (!openssl.Usable()) {
        state.SkipWithError("no legacy DES");
        return;
    }
    for (auto _ : state) {
        if (!openssl.Encrypt(key, receipt, out)) state.SkipWithError("DES-ECB failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReceipt));
}

// One paid receipt's save: the kept list with one entry of a typical result text, alternating with the empty
// list, so that every save writes.
void BM_KeychainSave_KeptReceipt(benchmark::State& state) {
    testkit::TempFolder root;
    engine::ResetDevice(root.path());
    engine::files::CreateFolder(engine::Device().persistentDataPath);
    VAvivozozo::Secrets::FilePath(testkit::ShippedSettingsFile());
    const std::string key = engine::Device().applicationIdentifier + "_MyCard_Pending";
    const std::string kept =
        R"([{"order":"A1","receipt":"{\"ReturnCode\":\"1\",\"ReturnMsg\":\"Success\",\"PayResult\":\"3\",)"
        R"(\"FacTradeSeq\":\"A1\",\"PaymentType\":\"INGAME\",\"Amount\":\"150\",\"Currency\":\"TWD\",)"
        R"(\"MyCardTradeNo\":\"MC0000001\",\"MyCardType\":\"1\",\"PromoCode\":\"\",\"SerialId\":\"SN0001\"}"}])";
    // The first save makes the store's file and the backup's folder; the loop times saves that replace.
    KVPublic::Keychain::Keychain::SaveUserData(key, std::string("[]"));
    bool full = false;
    for (auto _ : state) {
        full = !full;
        KVPublic::Keychain::Keychain::SaveUserData(key, full ? kept : std::string("[]"));
    }
    if (KVPublic::Keychain::Keychain::LoadUserData(key) != (full ? kept : "[]"))
        state.SkipWithError("the saved list did not read back");
    engine::ResetDevice();
}

void BM_Frame_16ms_Baseline(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(0.016);
}

BENCHMARK(BM_OpensslDesEcb_32KiB_Baseline);
BENCHMARK(BM_DesReceipt_32KiB);
BENCHMARK(BM_Frame_16ms_Baseline)->UseManualTime()->Iterations(10);
BENCHMARK(BM_KeychainSave_KeptReceipt)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_DesReceipt_32KiB", "BM_OpensslDesEcb_32KiB_Baseline"},
                       {"BM_KeychainSave_KeptReceipt", "BM_Frame_16ms_Baseline"}});
}
