// SPDX-License-Identifier: MIT
// The play-head on the arrangement picture: a vertical line at the moment the
// player stands, placed by the picture's own time scale (the SVG root's
// data-time-left and data-px-per-second, the x of time 0 and the pixels a
// second takes). While playing, the picture's box keeps it a third from its
// left, as the window's picture does.
"use strict";

const TonvellPlayHead = (() => {
  const SVG_NS = "http://www.w3.org/2000/svg";
  const COLOUR = "#d00000";

  class PlayHead {
    // box: the element that holds the picture and scrolls it.
    constructor(box) {
      this.box = box;
      this.svg = null;
      this.line = null;
    }

    // A new picture (or none): no play-head on it yet.
    setPicture(svg) {
      this.line = null;
      const left = svg ? Number(svg.getAttribute("data-time-left")) : NaN;
      const scale = svg ? Number(svg.getAttribute("data-px-per-second")) : NaN;
      const usable = Number.isFinite(left) && Number.isFinite(scale) && scale > 0;
      this.svg = usable ? svg : null;
      this.left = left;
      this.scale = scale;
    }

    // The x on the picture of a moment in milliseconds.
    xOf(ms) {
      return this.left + (ms / 1000) * this.scale;
    }

    // The moment in milliseconds at an x on the picture, 0 left of time 0.
    msAt(x) {
      return this.svg ? Math.max(0, ((x - this.left) / this.scale) * 1000) : 0;
    }

    // The play-head's x, or null when none is shown.
    get x() {
      return this.line ? Number(this.line.getAttribute("x1")) : null;
    }

    // Puts the play-head at ms; while playing, scrolls the box to keep it a
    // third from the left when the picture is wider than the box.
    place(ms, playing) {
      if (!this.svg) {
        return;
      }
      if (!this.line) {
        this.line = document.createElementNS(SVG_NS, "line");
        this.line.setAttribute("id", "play-head");
        this.line.setAttribute("y1", "0");
        this.line.setAttribute("y2", this.svg.getAttribute("height") || "100%");
        this.line.setAttribute("stroke", COLOUR);
        this.line.setAttribute("stroke-width", "2");
        this.line.setAttribute("pointer-events", "none");
        this.svg.appendChild(this.line);
      }
      const x = String(this.xOf(ms));
      this.line.setAttribute("x1", x);
      this.line.setAttribute("x2", x);
      if (playing && this.box.scrollWidth > this.box.clientWidth) {
        this.box.scrollLeft = this.xOf(ms) - this.box.clientWidth / 3;
      }
    }

    // Rewound: no play-head, the picture's start in view.
    reset() {
      if (this.line) {
        this.line.remove();
        this.line = null;
      }
      this.box.scrollLeft = 0;
    }
  }

  return { PlayHead };
})();
