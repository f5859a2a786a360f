#pragma once
namespace gr::content::grass {
// Registers "fields": a few generated fields seen from the game camera's place.
void RegisterFieldsScene();
}  // namespace gr::content::grass
