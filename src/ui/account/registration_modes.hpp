#pragma once

#include <string>
#include <string_view>

namespace tumblo {

/// What one mode of the registration dialog shows and says.
struct RegistrationMode {
  std::string_view key;            ///< Mode key ("" for registration).
  std::string_view title;          ///< Dialog title.
  bool email = false;              ///< "Email" field shown.
  bool username = false;           ///< "Username" field shown.
  bool token = false;              ///< "Token verifikasi email" field shown.
  bool password = false;           ///< "Password" field shown.
  bool request = false;            ///< "Kirim verifikasi email" shown.
  std::string_view confirm;        ///< Confirm button caption.
  std::string_view success;        ///< Status after a confirmed success.
  std::string_view failure;        ///< Status after a failure ("" : the service's last error).
};

/// The modes, registration first.
inline constexpr RegistrationMode REGISTRATION_MODES[] = {
    {"", "Daftar Qev Account", true, true, true, true, true, "Selesaikan registrasi",
     "Registrasi berhasil. Silakan masuk.",
     "Registrasi belum berhasil. Periksa token dan dokumen terbaru."},
    {"guest_link", "Lindungi akun Guest", true, false, true, true, true, "Hubungkan akun Guest",
     "Akun berhasil dihubungkan dengan UID yang sama.",
     "Pengaitan belum berhasil. Jika sesi terputus, masuk kembali menggunakan email akun yang "
     "sama."},
    {"google_login", "Masuk dengan Google", false, false, false, false, false,
     "Lanjutkan dengan Google", "Google Sign-In berhasil.", "Google Sign-In belum berhasil."},
    {"google_link", "Hubungkan akun Google", false, false, false, false, false, "Hubungkan Google",
     "Google terhubung. Tutup panel dan masuk kembali dengan Google.",
     "Pengaitan belum berhasil. Buka kembali panel akun untuk memeriksa sesi."},
    {"legal_update", "Perbarui persetujuan dokumen", false, false, false, false, false,
     "Simpan persetujuan", "Pembaruan diterima server.",
     "Pembaruan belum berhasil. Muat ulang dokumen resmi."},
    {"google_to_qev", "Tambahkan login Qev", true, false, true, true, true,
     "Hubungkan email dan password Qev", "Login Qev ditambahkan dengan UID yang sama.",
     "Pengaitan belum berhasil. Periksa verifikasi email dan sesi akun."},
    {"guest_create", "Buat akun Guest", false, false, false, false, false, "Buat akun Guest",
     "Akun Guest dibuat. Hubungkan login Qev atau Google agar akun bisa dipulihkan.", ""},
};

/// The mode of `key`; registration for an unknown key.
const RegistrationMode& registration_mode(std::string_view key);

/// Caption of a document button: `label`, and " — " with the version when there is one.
std::string document_caption(std::string_view label, const std::string& version);

}  // namespace tumblo
