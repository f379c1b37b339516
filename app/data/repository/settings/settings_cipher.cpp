/*
 * Turns text into encrypted Base64 and back. encrypt takes the UTF-8 bytes, pads them to whole
 * blocks, runs them through AES-256 in counter mode and encodes the result; decrypt takes the same
 * steps in reverse and throws when one of them does not fit. The key is fixed at construction, and
 * each call sets up its own cipher context.
 */
#include "data/repository/settings/settings_cipher.h"

#include <openssl/evp.h>

#include <memory>

namespace vm {
namespace {

constexpr int kBlock = 16;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

SettingsCipher::SettingsCipher(SettingsCipherKey key) : m_key(std::move(key))
{
    // OpenSSL takes key and counter as bare pointers without a length and reads 32 and 16 bytes,
    // so shorter arrays would be read past their end.
    if (m_key.key.size() != 32)
        throw std::invalid_argument("the settings key must be 32 bytes");
    if (m_key.iv.size() != kBlock)
        throw std::invalid_argument("the settings initial counter value must be 16 bytes");
}

QByteArray SettingsCipher::pad(QByteArray data)
{
    // Between 1 and 16 bytes are added, each holding their number: 20 bytes get 12 bytes of value
    // 12, and 16 bytes get a whole extra block. Empty text therefore becomes 16 bytes too.
    const int n = kBlock - int(data.size() % kBlock);
    data.append(QByteArray(n, char(n)));
    return data;
}

std::optional<QByteArray> SettingsCipher::unpad(QByteArray data)
{
    if (data.isEmpty())
        return std::nullopt;
    const int n = quint8(data.back());
    // The comparison with the size keeps the start index of the loop below from going negative.
    if (n < 1 || n > kBlock || n > data.size())
        return std::nullopt;
    for (qsizetype i = data.size() - n; i < data.size(); ++i) {
        if (quint8(data[i]) != n)
            return std::nullopt;
    }
    data.chop(n);
    return data;
}

QByteArray SettingsCipher::crypt(QByteArrayView data) const
{
    // Counter mode is its own inverse: one routine encrypts and decrypts.
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw SettingsCipherError("cipher context unavailable");
    const auto *key = reinterpret_cast<const unsigned char *>(m_key.key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(m_key.iv.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key, iv) != 1)
        throw SettingsCipherError("cipher set-up failed");
    QByteArray out(data.size(), Qt::Uninitialized);
    int len = 0;
    // Empty input skips the update, and len stays 0, so the result is empty.
    if (!data.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(data.data()), int(data.size())) != 1)
        throw SettingsCipherError("cipher failed");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len, &tail) != 1)
        throw SettingsCipherError("cipher failed");
    out.resize(len + tail);
    return out;
}

QByteArray SettingsCipher::encrypt(const QString &text) const
{
    return crypt(pad(text.toUtf8())).toBase64();
}

QString SettingsCipher::decrypt(QByteArrayView base64) const
{
    // Only complete, padded Base64 of the standard alphabet is accepted; a
    // trailing line end or any other stray byte marks the content as damaged.
    if (base64.size() % 4 != 0)
        throw SettingsCipherError("invalid Base64 text");
    auto decoded = QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SettingsCipherError("invalid Base64 text");
    // Since pad adds at least one byte, an empty body cannot come from encrypt; unpad refuses it
    // and the error below is thrown.
    auto plain = unpad(crypt(*decoded));
    if (!plain)
        throw SettingsCipherError("bad padding: wrong key or damaged content");
    return QString::fromUtf8(*plain);
}

} // namespace vm
