#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/io/json.hpp"
#include "engine/scene3d/node_3d.hpp"

namespace engine {

/// How a track moves between two keys.
enum class TrackInterp { Step, Linear, Smooth };

/// Keys of one node property over time.
struct Track {
  std::string node;                 ///< Name of the animated node (unique in the scene).
  std::string property;             ///< "position", "rotation" (radians), "scale", "visible" or "energy".
  TrackInterp interp = TrackInterp::Linear;  ///< Blending between keys.
  std::vector<double> times;        ///< Key times (seconds, ascending).
  std::vector<Vec3> values;         ///< Key values (a single number is held in x; visible: x ≥ 0.5).
  /// The value at time `t` (held before the first and after the last key).
  Vec3 sample(double t) const;
};

/// A named animation of a scene.
struct Animation {
  double length = 0.0;        ///< Seconds.
  std::vector<Track> tracks;  ///< Tracks applied together.
};

/// Plays and seeks the animations of a loaded scene; poses nodes under its parent by name.
class AnimationPlayer3D : public Node {
 public:
  /// A player named "AnimationPlayer".
  AnimationPlayer3D() : Node("AnimationPlayer") {}

  std::map<std::string, Animation> animations;  ///< Animations by name.
  /// Starts `name` from time 0 and poses it there; false when there is no such animation.
  bool play(const std::string& name);
  /// Poses the current animation at `t` seconds (clamped to its length) at once.
  void seek(double t);
  /// Stops advancing (the pose stays).
  void stop() { _playing = false; }
  /// The current animation's name (empty before play).
  const std::string& current() const { return _current; }
  /// The current time (seconds).
  double position() const { return _time; }
  /// True while advancing with the frames.
  bool playing() const { return _playing; }
  void process(double dt) override;

 private:
  std::string _current;
  double _time = 0.0;
  bool _playing = false;
};

/// Builds a scene from our JSON scene format ("format": "tumblo-scene-1"): "materials" by name,
/// optional "environment", "nodes" (name, type, parent, position, rotation in degrees, scale, visible,
/// a "mesh" by primitive, a "material", camera and light fields) and "animations" of keyframed
/// tracks. Answers the root Node3D (named after the first node) with an AnimationPlayer3D child, or
/// null with `error` set.
std::unique_ptr<Node3D> load_scene(const Json& doc, std::string* error = nullptr);
/// Reads and builds a scene file (see load_scene).
std::unique_ptr<Node3D> load_scene_file(const std::string& path, std::string* error = nullptr);

}  // namespace engine
