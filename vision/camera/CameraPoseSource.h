#pragma once
// The simulated head camera's pose from the simulated card: the table point under the optical
// centre at a virtual time is the card's X and Y position (profile pulses through the pulse
// steps) plus the offsets of the camera head (cutter 3); the working height is the material
// thickness. Installed by the application at start-up on its card object.
class CNewMotionCard;

void InstallCameraPoseSource(const CNewMotionCard* card);
