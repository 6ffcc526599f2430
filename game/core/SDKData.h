#pragma once

// A data asset kept for the outside services' set-up; the game does not read it.
class SDKData {};
