// SPDX-License-Identifier: MIT
// Parts of the page made only when they are looked at: the event log when its
// box is opened, the arrangement picture when its section comes into view.
// For a large file they cost many times the listing (a second walk of the
// file, megabytes of text or SVG for the browser to lay out), so a file's
// listing and reports are shown first and the rest waits until it is wanted.
"use strict";

const TonvellOnDemand = (() => {
  // Runs then() after the browser has painted what the page shows now, so
  // that the listing is on screen before a part's work begins.
  function afterPaint(then) {
    requestAnimationFrame(() => setTimeout(then, 0));
  }

  // A part made at most once per file: make(source) is called the first time
  // the part is wanted while it shows an older file (or none).
  class Part {
    constructor(make) {
      this.make = make;
      this.source = null;
      this.made = true; // nothing to make before a file is given
      this.wanted = false;
      this.pending = false;
    }

    // A new file (null: none, or one refused): made at once when the part is
    // wanted, else when it becomes so.
    setSource(source) {
      this.source = source;
      this.made = false;
      this.update();
    }

    setWanted(wanted) {
      this.wanted = wanted;
      this.update();
    }

    update() {
      if (!this.wanted || this.made || this.pending) {
        return;
      }
      this.pending = true;
      afterPaint(() => {
        this.pending = false;
        // The source may have changed meanwhile: the newest one is made.
        if (!this.made) {
          this.made = true;
          this.make(this.source);
        }
      });
    }
  }

  // The part is wanted while the <details> element is open.
  function whileOpen(details, part) {
    details.addEventListener("toggle", () => part.setWanted(details.open));
    part.setWanted(details.open);
  }

  // The part is wanted while some of element is in the window's view (or
  // near it: a picture scrolled towards is started a little early).
  function whileInView(element, part) {
    const observer = new IntersectionObserver((entries) => part.setWanted(entries.at(-1).isIntersecting), {
      rootMargin: "200px",
    });
    observer.observe(element);
  }

  return { Part, whileOpen, whileInView };
})();
