#include "host/scripts/Der.h"

#include <gtest/gtest.h>

namespace host {
namespace {

std::string bytes(std::initializer_list<int> values) {
    return {values.begin(), values.end()};
}

WipedBytes wiped(const std::string& text) {
    return {text.begin(), text.end()};
}

constexpr const char* kCertificate = "-----BEGIN CERTIFICATE-----\nMAcwADAA\r\nAwEA\n-----END CERTIFICATE-----\n";

TEST(Der, isOneWholeValueWithItsTag) {
    EXPECT_EQ(derFault(bytes({0x30, 0}), kDerSequence), "");
    EXPECT_EQ(derFault(bytes({0x02, 1, 5}), kDerInteger), "");
    EXPECT_EQ(derFault(bytes({0x30, 0x81, 0x80}) + std::string(128, 'x'), kDerSequence), "");
    EXPECT_EQ(derFault(bytes({0x02, 1, 5}), kDerSequence), "not DER: it does not begin with a sequence");
    EXPECT_EQ(derFault("", kDerInteger), "not DER: it does not begin with an integer");
    EXPECT_EQ(derFault(bytes({0x30, 1}), kDerSequence), "not DER: the end is missing");
    EXPECT_EQ(derFault(bytes({0x30, 0, 0}), kDerSequence), "not DER: something stands behind its end");
    for (const std::string& malformed : {bytes({0x30}), bytes({0x30, 0x80, 0, 0}), bytes({0x30, 0x81, 1, 0}),
                                         bytes({0x30, 0x82, 0, 1, 0}), bytes({0x30, 0x85, 1, 0, 0, 0, 0})}) {
        EXPECT_EQ(derFault(malformed, kDerSequence), "not DER: its length is malformed");
    }
}

TEST(Der, certificatesAndKeysAreToldByTheirParts) {
    const std::string certificate = bytes({0x30, 7, 0x30, 0, 0x30, 0, 3, 1, 0});
    const std::string key = bytes({0x30, 7, 2, 1, 0, 0x30, 0, 4, 0});
    const std::string encrypted = bytes({0x30, 4, 0x30, 0, 4, 0});
    EXPECT_EQ(certificateFault(certificate), "");
    EXPECT_EQ(certificateFault(key), "not a certificate");
    EXPECT_EQ(certificateFault(bytes({0x30, 2, 0x30, 9})), "not a certificate");
    EXPECT_EQ(privateKeyFault(key), "");
    EXPECT_EQ(privateKeyFault(certificate).substr(0, 26), "not a private key as PKCS ");
    EXPECT_EQ(privateKeyFault(encrypted).substr(0, 23), "the key is encrypted; \"");
}

TEST(Pem, becomesDer) {
    WipedBytes file = wiped(std::string("subject=x\n") + kCertificate);
    EXPECT_TRUE(isPem({file.data(), file.size()}));
    EXPECT_EQ(pemToDer(file, "CERTIFICATE"), "");
    EXPECT_EQ(std::string(file.begin(), file.end()), bytes({0x30, 7, 0x30, 0, 0x30, 0, 3, 1, 0}));
}

TEST(Pem, thatHoldsSomethingElseIsLeftAsItIs) {
    const std::string two = std::string(kCertificate) + kCertificate;
    WipedBytes file = wiped(two);
    EXPECT_EQ(pemToDer(file, "CERTIFICATE"), "the file holds several blocks of PEM; leave the one that is meant");
    EXPECT_EQ(pemToDer(file, "PRIVATE KEY"), "the file holds PEM of \"CERTIFICATE\", not of \"PRIVATE KEY\"");
    EXPECT_EQ(file, wiped(two));
    file = wiped("-----BEGIN RSA PRIVATE KEY-----\nAQ==\n-----END RSA PRIVATE KEY-----\n");
    EXPECT_EQ(pemToDer(file, "PRIVATE KEY"),
              "the file holds PEM of \"RSA PRIVATE KEY\", not of \"PRIVATE KEY\"; \"openssl pkcs8 -topk8 -nocrypt -in "
              "FILE -out key.p8\" writes it as unencrypted PKCS #8");
    for (const char* malformed : {"-----BEGIN CERTIFICATE-----", "-----BEGIN CERTIFICATE-----\n-----END",
                                  "-----BEGIN CERTIFICATE-----\n?\n-----END CERTIFICATE-----"}) {
        file = wiped(malformed);
        EXPECT_EQ(pemToDer(file, "CERTIFICATE"), "the PEM in the file is malformed");
    }
}

} // namespace
} // namespace host
