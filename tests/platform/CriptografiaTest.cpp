// The system's digests and HMAC, and Base64, against the published test
// vectors: FIPS 180-2's SHA-256 examples, RFC 2202's HMAC-SHA1 cases and
// RFC 4648's Base64 examples. The same vectors run on Linux (OpenSSL) and
// under wine (CNG).
#include "platform/Criptografia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using platform::hexadecimal;
using namespace std::string_literals;

// Builds the long keys and messages of the cases by length, as n copies of one byte, so none is
// written out by hand.
std::string repetido(char c, std::size_t n) { return std::string(n, c); }

// Built once and shared: the whole-message case and the piece-by-piece case below must both reach
// the same digest constant.
const std::string kMilhaoDeA = repetido('a', 1000000);
constexpr const char* kSha256MilhaoDeA = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
// 56 bytes: with the 0x80 byte and the 8-byte length, padding needs 65 bytes, one more than a
// block, so the digest runs over two blocks.
constexpr const char* k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes: with padding's 9 bytes it comes to 121, so it still fits in two 64-byte blocks, the
// second holding data and padding together.
constexpr const char* k896Bits =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

TEST(Criptografia, Sha256OfThePublishedMessages) {
    const struct {
        const char* nome;
        std::string mensagem;
        const char* resumo;
    } casos[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits: the padding needs a second block", k448Bits,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits", k896Bits, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million 'a'", kMilhaoDeA, kSha256MilhaoDeA},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The digest comes back as raw bytes, not text; the size check and hexadecimal turn it
        // into what the case compares.
        const std::string resumo = platform::sha256(c.mensagem);
        EXPECT_EQ(resumo.size(), platform::ResumoSha256::kTamanho);
        EXPECT_EQ(hexadecimal(resumo), c.resumo);
    }
}

// Pieces that fall across the 64-byte blocks every way, empty ones among
// them, give the digest of the whole.
TEST(Criptografia, Sha256OfPiecesOfAnySizeIsTheDigestOfTheWhole) {
    // The sizes are used in this order and then again from the start: 0 feeds an empty piece, and
    // 63, 64 and 65 fall just before, on and just after a block edge.
    const std::size_t tamanhos[] = {1, 63, 0, 64, 65, 127, 1000, 4093, 3};
    platform::ResumoSha256 milhao;
    for (std::size_t feito = 0, i = 0; feito < kMilhaoDeA.size(); ++i) {
        // min cuts the last piece so the total stays exactly one million; with 3 bytes left and
        // 1000 next in turn, n is 3.
        const std::size_t n = std::min(tamanhos[i % std::size(tamanhos)], kMilhaoDeA.size() - feito);
        milhao.adicionar(std::string_view(kMilhaoDeA).substr(feito, n));
        feito += n;
    }
    EXPECT_EQ(hexadecimal(milhao.concluir()), kSha256MilhaoDeA);

    // Two digests at once, byte by byte in turns, keep apart.
    platform::ResumoSha256 a, b;
    const std::string_view m448 = k448Bits, m896 = k896Bits;
    // The loop runs to the longer message's length; the shorter one stops after its 56 bytes while
    // the other keeps going, so any state shared between the two objects would change a digest.
    for (std::size_t i = 0; i < m896.size(); ++i) {
        if (i < m448.size()) a.adicionar(m448.substr(i, 1));
        b.adicionar(m896.substr(i, 1));
    }
    EXPECT_EQ(hexadecimal(a.concluir()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hexadecimal(b.concluir()), "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
}

TEST(Criptografia, ADigestIsTakenOnce) {
    platform::ResumoSha256 resumo;
    resumo.adicionar("abc");
    EXPECT_EQ(hexadecimal(resumo.concluir()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Once concluir has run, both further adding and a second concluir throw std::logic_error.
    EXPECT_THROW(resumo.adicionar("abc"), std::logic_error);
    EXPECT_THROW(resumo.concluir(), std::logic_error);
}

TEST(Criptografia, HmacSha1OfRfc2202) {
    std::string chave25;
    // The key bytes run 1, 2, ... 25, which no single repeated byte can give, so the loop builds
    // them.
    for (char c = 1; c <= 25; ++c) chave25 += c;
    const struct {
        const char* nome;
        std::string chave, mensagem;
        const char* codigo;
    } casos[] = {
        {"1", repetido('\x0b', 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"2: a key shorter than the digest", "Jefe", "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"3", repetido('\xaa', 20), repetido('\xdd', 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"4", chave25, repetido('\xcd', 50), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {"5", repetido('\x0c', 20), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {"6: a key longer than the block", repetido('\xaa', 80),
         "Test Using Larger Than Block-Size Key - Hash Key First", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {"7: key and data longer than the block", repetido('\xaa', 80),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        {"a key of exactly one block", repetido('k', 64), "block-sized key",
         "ecb8074e2eed9484b50ee438a331c7ec65428f32"},
        {"empty key and message", "", "", "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string codigo = platform::hmacSha1(c.chave, c.mensagem);
        // The code is 20 bytes, the length of a SHA-1 digest, whatever the lengths of key and
        // message.
        EXPECT_EQ(codigo.size(), 20u);
        EXPECT_EQ(hexadecimal(codigo), c.codigo);
    }
}

TEST(Criptografia, Base64OfRfc4648) {
    const struct {
        std::string bytes;
        const char* texto;
    } casos[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\0"s, "AA=="},
        {"\xfb\xff", "+/8="},
        // Every character of the alphabet once, in order.
        {"\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
         "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf"s,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    // Every 3 input bytes give 4 characters; 1 leftover byte gives 2 characters and "==", 2
    // leftover bytes give 3 characters and "=": "f" gives "Zg==", "fo" gives "Zm8=".
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(platform::base64(c.bytes), c.texto);
    }
    // A signature as the S3 request carries it: 20 bytes, 28 characters.
    EXPECT_EQ(platform::base64(platform::hmacSha1("", "")), "+9sdGxiqbAgyS31ktx+3Y3BpDh0=");
}

TEST(Criptografia, HexadecimalIsTwoLowerCaseDigitsAByte) {
    // 0x00 and 0x0a keep their leading zero, and 0x80 and 0xff check that bytes above 0x7f come
    // out as two digits each.
    EXPECT_EQ(hexadecimal("\x00\x7f\x80\xff\x0a"s), "007f80ff0a");
    EXPECT_EQ(hexadecimal(""), "");
}

}  // namespace
