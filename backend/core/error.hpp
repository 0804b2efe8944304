#pragma once
// The one error type domain code throws. The HTTP edge turns it into {"detail": ...}.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::core {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string detail)
      : std::runtime_error(std::move(detail)), status_(status) {}
  int status() const { return status_; }
  const char* detail() const { return what(); }

  /// Members sent beside `detail` (a refused save names what is on disk now).
  const nlohmann::json& members() const { return members_; }
  ApiError&& with_members(nlohmann::json members) && {
    members_ = std::move(members);
    return std::move(*this);
  }

 private:
  int status_;
  nlohmann::json members_ = nlohmann::json::object();
};

inline ApiError bad_request(std::string detail) { return {400, std::move(detail)}; }
inline ApiError forbidden(std::string detail) { return {403, std::move(detail)}; }
inline ApiError not_found(std::string detail) { return {404, std::move(detail)}; }
inline ApiError conflict(std::string detail) { return {409, std::move(detail)}; }
inline ApiError unprocessable(std::string detail) { return {422, std::move(detail)}; }
inline ApiError bad_gateway(std::string detail) { return {502, std::move(detail)}; }
inline ApiError unavailable(std::string detail) { return {503, std::move(detail)}; }

}  // namespace tessaly::core
