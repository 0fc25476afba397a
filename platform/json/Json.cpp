// Record decoding and writing on nlohmann::json.
