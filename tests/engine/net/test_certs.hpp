#pragma once

// A test certificate authority and a server certificate for 127.0.0.1 and "localhost", made once
// per test program with the openssl command; a second, unrelated authority for refusals.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tumblo::testing {

struct TestCerts {
  std::string dir;
  std::string ca;           ///< Trusted root (PEM).
  std::string other_ca;     ///< A root that signed nothing of ours.
  std::string server_key;   ///< Server private key (PEM).
  std::string server_cert;  ///< Server certificate (PEM), signed by `ca`.
  bool ok = false;
};

inline const TestCerts& test_certs() {
  static TestCerts certs = [] {
    TestCerts c;
    // One folder per test program: ctest runs several of them at once.
    c.dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/certs-" + std::to_string(::getpid());
    std::filesystem::remove_all(c.dir);
    std::filesystem::create_directories(c.dir);
    c.ca = c.dir + "/ca.pem";
    c.other_ca = c.dir + "/other_ca.pem";
    c.server_key = c.dir + "/server.key";
    c.server_cert = c.dir + "/server.pem";
    {
      std::ofstream ext(c.dir + "/ext.cnf");
      ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
             "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
    }
    const std::string d = "'" + c.dir + "'";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::string cmd =
        "(cd " + d + " && openssl req -x509" + ec +
        " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Tumblo Test CA' && openssl req -x509" + ec +
        " -keyout other_ca.key -out other_ca.pem -days 2 -subj '/CN=Other CA' && openssl req" + ec +
        " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && openssl x509 -req -in "
        "server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile ext.cnf)";
    cmd += " > '" + c.dir + "/openssl.log' 2>&1";
    c.ok = std::system(cmd.c_str()) == 0 && std::filesystem::exists(c.server_cert);
    return c;
  }();
  return certs;
}

}  // namespace tumblo::testing
